/*
 * Checks what a record layout says about bytes: header text, line ends, wrapping, the blank line
 * and the FASTQ quality line. The layouts come from the defaults or a factory, have a field or two
 * changed, and are asked for text, a size or an offset. Single-record sizes are compared with
 * written-out sums and then serve as the reference for the size of a whole run.
 */
#include "engine/output/record_layout.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

TEST(RecordLayout, DefaultIsTheDesktopFormat) {
    const TRecordLayout layout;
    EXPECT_EQ(layout.HeaderText(7), ">7");
    EXPECT_EQ(layout.LineEnd(), "\r\n");
    EXPECT_TRUE(layout.BlankLine);
    // Width 0 means no wrapping: the sequence stays on one line.
    EXPECT_EQ(layout.Width, 0u);
    // Record 1 with acgt: 12 bytes; record 65000 with a: 13.
    EXPECT_EQ(layout.RecordSize(1, 4), 12u);
    // 6 header bytes, 2 for the CRLF, 1 letter, 2 for its line end and 2 for the blank line make
    // 13.
    EXPECT_EQ(layout.RecordSize(65000, 1), 13u);
}

TEST(RecordLayout, FastaLayout) {
    const TRecordLayout layout = FastaLayout();
    EXPECT_EQ(layout.LineEnd(), "\n");
    EXPECT_FALSE(layout.BlankLine);
    EXPECT_EQ(layout.Width, 60u);
    EXPECT_FALSE(layout.Upper);
    EXPECT_EQ(layout.Prefix, "");
}

// "@1", the letters, "+" and as many qualities, each on a line ending in LF.
TEST(RecordLayout, FastqLayout) {
    TRecordLayout layout = FastqLayout('#');
    EXPECT_EQ(layout.HeaderText(7), "@7");
    EXPECT_EQ(layout.LineEnd(), "\n");
    EXPECT_FALSE(layout.BlankLine);
    EXPECT_EQ(layout.Width, 0u);
    EXPECT_EQ(layout.Quality, '#');
    EXPECT_EQ(layout.RecordEnd(150), "\n+\n");
    EXPECT_EQ(layout.RecordSize(12, 150), 3u + 1 + 150 + 3 + 150 + 1);
    // An empty record keeps its frame: the letter line and the quality line are both there, empty,
    // which makes 8 bytes.
    EXPECT_EQ(layout.RecordSize(12, 0), 3u + 1 + 0 + 3 + 0 + 1);
    layout.Prefix = "r";
    layout.Suffix = "/2";
    EXPECT_EQ(layout.HeaderText(65536), "@r65536/2");
    EXPECT_EQ(layout.LetterOffset(12, 10), 7u + 10); // "@r12/2" and its line end
    EXPECT_EQ(FastqLayout().Quality, 'I');
}

TEST(RecordLayout, QualityIsOnePrintableCharacter) {
    // The accepted range runs from '!' (0x21) to '~' (0x7E), so space and 0x7F are its refused
    // neighbours. '@' and '+' pass although they also open lines of a FASTQ record.
    for (const char good : {'!', 'I', '5', '~', '@', '+'})
        EXPECT_TRUE(IsValidQuality(good)) << good;
    for (const char bad : {' ', '\t', '\n', '\x7f', '\0', '\x80'})
        EXPECT_FALSE(IsValidQuality(bad)) << static_cast<int>(bad);
}

TEST(RecordLayout, HeadersWithPrefixAndNumbersPastSixteenBits) {
    TRecordLayout layout;
    layout.Prefix = "read_";
    EXPECT_EQ(layout.HeaderText(1), ">read_1");
    EXPECT_EQ(layout.HeaderText(65536), ">read_65536");
    EXPECT_EQ(layout.HeaderText(4294967295u), ">read_4294967295");
}

TEST(RecordLayout, UpperTurnsEveryLetterOfThePoolIntoItsCapital) {
    TPool pool{};
    // Five letters repeat over the pool, so position 7 holds 'g' and must become 'G'.
    const std::string letters = "acgtu";
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i] = letters[i % letters.size()];
    TRecordLayout layout;
    EXPECT_EQ(layout.LettersOf(pool), pool);
    layout.Upper = true;
    const TPool upper = layout.LettersOf(pool);
    for (std::size_t i = 0; i < pool.size(); ++i)
        EXPECT_EQ(upper[i], "ACGTU"[i % letters.size()]);
}

struct TSizeCase {
    const char* Name;
    std::uint32_t Width;
    bool Lf;
    bool Blank;
    std::uint32_t Length;
    std::uint64_t Size; // of record 12
    const char* End;    // the bytes after the last letter
};

class RecordLayoutSize : public testing::TestWithParam<TSizeCase> {};

TEST_P(RecordLayoutSize, CountsEveryLineEnd) {
    const TSizeCase& c = GetParam();
    TRecordLayout layout;
    layout.Width = c.Width;
    layout.LfLineEnds = c.Lf;
    layout.BlankLine = c.Blank;
    EXPECT_EQ(layout.RecordSize(12, c.Length), c.Size);
    EXPECT_EQ(layout.RecordEnd(c.Length), c.End);
}

// Width decides how many line ends go with the letters: 150 letters at 60 take three, 120 take
// two. The line end after a full last line counts with the letters, so 120 leaves nothing for
// RecordEnd, while 150 still needs one. A blank line adds one more.
const TSizeCase kSizeCases[] = {
    {"one_line", 0, false, true, 100, 3 + 2 + 100 + 2 + 2, "\r\n\r\n"},
    {"fasta_part_last_line", 60, true, false, 150, 3 + 1 + 150 + 3, "\n"},
    {"fasta_whole_lines", 60, true, false, 120, 3 + 1 + 120 + 2, ""},
    {"fasta_shorter_than_a_line", 60, true, false, 5, 3 + 1 + 5 + 1, "\n"},
    {"wrapped_with_blank_line", 2, false, true, 5, 3 + 2 + 5 + 3 * 2 + 2, "\r\n\r\n"},
    {"whole_wrapped_lines_with_blank_line", 2, false, true, 4, 3 + 2 + 4 + 2 * 2 + 2, "\r\n"},
    {"empty_sequence_is_an_empty_line", 60, true, false, 0, 3 + 1 + 1, "\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordLayoutSize, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<TSizeCase>& info) { return std::string(info.param.Name); });

TEST(RecordLayout, PrefixIsPrintableAsciiWithoutHeaderMark) {
    for (const char* good : {"", "read", "chr1_", "a.b-c|d", "x=1;y", "!~"})
        EXPECT_TRUE(IsValidPrefix(good)) << good;
    for (const char* bad :
         {"a b", "a\tb", "a\nb", "a\rb", "a>b", ">", " ", "a\x7f", "r\xc2\x85", "\xe2\x80\xa8", "\xff"})
        EXPECT_FALSE(IsValidPrefix(bad)) << bad;
}

} // namespace

namespace {

// The size of a run is the sum of its records' sizes, also where the numbers gain a digit.
TEST(RecordLayout, RunSizeIsTheSumOfTheRecords) {
    TRecordLayout layout = FastaLayout();
    layout.Prefix.assign(1, 'r');
    // Pairs of first number and count. The empty run must give 0; 1 to 1200 crosses 10, 100 and
    // 1000, 95 to 114 crosses 100, and 9990 to 10019 crosses 10000.
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {{1, 0}, {1, 1}, {1, 1200}, {95, 20}, {9990, 30}};
    for (const auto& [first, count] : ranges) {
        std::uint64_t sum = 0;
        for (std::uint32_t number = first; number < first + count; ++number)
            sum += layout.RecordSize(number, 150);
        EXPECT_EQ(layout.RunSize(first, count, 150), sum) << first << "+" << count;
    }
    // The loop above can't reach the last 32-bit number, because first + count would wrap to 0.
    // The difference of two runs that end at 4294967295 and 4294967294 leaves just the size of the
    // last record.
    EXPECT_EQ(layout.RunSize(4294967290u, 6, 1) - layout.RunSize(4294967290u, 5, 1), layout.RecordSize(4294967295u, 1));
    TRecordLayout fastq = FastqLayout();
    fastq.Suffix = "/1";
    for (const auto& [first, count] : ranges) {
        std::uint64_t sum = 0;
        for (std::uint32_t number = first; number < first + count; ++number)
            sum += fastq.RecordSize(number, 150);
        EXPECT_EQ(fastq.RunSize(first, count, 150), sum) << "FASTQ " << first << "+" << count;
    }
}

TEST(RecordLayout, LetterOffsetCountsTheFullLinesBefore) {
    TRecordLayout layout = FastaLayout();
    EXPECT_EQ(layout.LetterOffset(12, 0), 4u);
    EXPECT_EQ(layout.LetterOffset(12, 59), 4u + 59);
    // Letters are counted from 0, so letter 60 opens the second line: 4 header bytes, 60 letters
    // and one LF come before it.
    EXPECT_EQ(layout.LetterOffset(12, 60), 4u + 61);
    EXPECT_EQ(TRecordLayout().LetterOffset(12, 1000), 5u + 1000);
}

} // namespace
