// The letters a run's bytes hold, counted as the bytes pass: against bytes made by hand for each
// layout, the bytes of real runs split at every offset, and what is left after a recount.

#include "engine/stage/letter_tally.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_run.h"

namespace {

using TCounts = std::array<std::uint64_t, 4>;

struct TKnownBytesCase {
    const char* Name;
    std::string Prefix;
    bool Upper;
    bool Rna;
    const char* Bytes;
    TCounts Letters;
};

void PrintTo(const TKnownBytesCase& c, std::ostream* out) {
    *out << c.Name;
}

// clang-format off
const TKnownBytesCase kKnownBytesCases[] = {
    {"headers_and_cr_lf", "", false, false, ">1\r\nacgtta\r\n\r\n>2\r\naaac\r\n\r\n", {5, 2, 1, 2}},
    {"many_digits_and_wrapped_lines", "", false, false, ">4294967295\r\nacg\r\ntt\r\n\r\n", {1, 1, 1, 2}},
    {"prefix_letters_are_no_letters", "gattaca", false, false, ">gattaca1\nacgtta\n>gattaca2\naaac\n", {5, 2, 1, 2}},
    {"upper_counts_capitals_of_the_prefix", "Cat", true, false, ">Cat1\nACGT\n>Cat2\nCCCC\n", {1, 5, 1, 1}},
    {"rna_counts_u_not_t", "t", false, true, ">t1\nacgu\nuu\n", {1, 1, 1, 3}},
    {"rna_upper", "", true, true, ">1\nUUAG\n\n>2\nCU\n\n", {1, 1, 1, 3}},
    {"no_records", "", false, false, "", {0, 0, 0, 0}},
};
// clang-format on

class LetterTallyKnownBytes : public testing::TestWithParam<TKnownBytesCase> {};

TEST_P(LetterTallyKnownBytes, CountsTheLettersOutsideTheHeaders) {
    const TKnownBytesCase& c = GetParam();
    TRecordLayout layout;
    layout.Prefix = c.Prefix;
    layout.Upper = c.Upper;
    TLetterTally tally(layout, c.Rna, 0, nullptr);
    tally.Count(c.Bytes);
    EXPECT_EQ(tally.Letters(), c.Letters);
    EXPECT_EQ(tally.Bytes(), std::string_view(c.Bytes).size());
}

INSTANTIATE_TEST_SUITE_P(Table, LetterTallyKnownBytes, testing::ValuesIn(kKnownBytesCases),
                         [](const testing::TestParamInfo<TKnownBytesCase>& info) {
                             return std::string(info.param.Name);
                         });

struct TNamedBytesCase {
    const char* Name;
    std::string Prefix;
    std::vector<std::string> Names;
    const char* Bytes;
    TCounts Letters;
};

void PrintTo(const TNamedBytesCase& c, std::ostream* out) {
    *out << c.Name;
}

// clang-format off
const TNamedBytesCase kNamedBytesCases[] = {
    {"letters_of_names_are_no_letters", "", {"chr1", "gattaca"}, ">chr1\nacgt\n>gattaca\naa\n", {3, 1, 1, 1}},
    {"prefix_and_name", "at", {"cat", "g"}, ">atcat\nc\n>atg\ng\n", {0, 1, 1, 0}},
    {"a_name_holding_the_header_sign", "", {"a>c", "t"}, ">a>c\naaa\n>t\nttt\n", {3, 0, 0, 3}},
    // Only the names of the records whose headers came are taken out.
    {"records_cut_after_the_first", "", {"aaaa", "cccc"}, ">aaaa\ngg\n", {0, 0, 2, 0}},
};
// clang-format on

class LetterTallyNamedBytes : public testing::TestWithParam<TNamedBytesCase> {};

TEST_P(LetterTallyNamedBytes, CountsTheLettersOutsideTheNames) {
    const TNamedBytesCase& c = GetParam();
    TRecordLayout layout = FastaLayout();
    layout.Prefix = c.Prefix;
    TLetterTally tally(layout, false, 0, nullptr);
    tally.TakeOutNames([&c](std::uint64_t index) { return std::string_view(c.Names[index]); }, c.Names.size());
    tally.Count(c.Bytes);
    EXPECT_EQ(tally.Letters(), c.Letters);
}

INSTANTIATE_TEST_SUITE_P(Table, LetterTallyNamedBytes, testing::ValuesIn(kNamedBytesCases),
                         [](const testing::TestParamInfo<TNamedBytesCase>& info) {
                             return std::string(info.param.Name);
                         });

// The counts are kept in 8-bit lanes over runs of bytes: long runs of one letter lose none.
TEST(LetterTally, LongRunsOfOneLetter) {
    for (const std::size_t size : {255u, 256u, 510u, 511u, 1000u}) {
        TLetterTally tally(TRecordLayout{}, false, 0, nullptr);
        tally.Count(">1\r\n" + std::string(size, 'g') + "\r\n\r\n");
        EXPECT_EQ(tally.Letters(), (TCounts{0, 0, size, 0})) << size;
    }
}

// The letters of a FASTA text, read line by line: a header's line has none; of a FASTQ text,
// only the second line of every four has them.
TCounts LettersOfLines(std::string_view bytes, std::string_view letters) {
    const bool fastq = bytes.starts_with('@');
    TCounts counts{};
    bool header = false;
    bool lineStart = true;
    std::size_t line = 0;
    for (const char c : bytes) {
        if (lineStart)
            header = fastq ? line % 4 != 1 : c == '>';
        lineStart = c == '\n';
        line += lineStart ? 1 : 0;
        for (std::size_t i = 0; i < 4; ++i)
            counts[i] += !header && c == letters[i];
    }
    return counts;
}

struct TRunCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Letters; // in the order of the counts, as the run writes them
};

void PrintTo(const TRunCase& c, std::ostream* out) {
    *out << c.Name;
}

const TRunCase kRunCases[] = {
    {"desktop_layout", {"-l", "30", "-n", "3", "--desktop"}, "acgt"},
    {"fasta_wrapped_with_prefix", {"-l", "25", "-n", "3", "--fasta", "-w", "7", "--prefix", "tac"}, "ACGT"},
    {"upper_rna_with_prefix", {"-l", "20", "-n", "4", "--upper", "--rna", "--prefix", "UAG"}, "ACGU"},
    {"numbers_gain_a_digit", {"-l", "9", "-n", "4", "--first-record", "8", "-w", "4", "--desktop"}, "acgt"},
    {"fastq_quality_is_a_letter",
     {"-l", "12", "-n", "3", "--fastq", "--upper", "--quality", "A", "--prefix", "TA"},
     "ACGT"},
};

class LetterTallyRun : public testing::TestWithParam<TRunCase> {
protected:
    void SetUp() override {
        const std::vector<std::string> args = {"-q", "-s", "3", "-o", "x.fa"};
        Args = GetParam().Args;
        Args.insert(Args.end(), args.begin(), args.end());
        TFakeFileSystem files;
        RunInMemory(files, Args);
        Bytes = files.Files["x.fa"];
        Expected = LettersOfLines(Bytes, GetParam().Letters);
        ASSERT_NE(Expected, (TCounts{}));
    }
    TLetterTally NewTally(TByteStage* next = nullptr) const {
        const TCliOptions options = OptionsOf(Args);
        return TLetterTally(options.Layout, options.Rna, options.Length, next);
    }

    std::vector<std::string> Args;
    std::string Bytes;
    TCounts Expected{};
};

// Two parts prepared on two works, as two threads would, and passed in order: wherever the cut
// falls (inside a header, between CR and LF, inside a prefix), the counts and the bytes are
// those of the whole, and the file gets the bytes in order.
TEST_P(LetterTallyRun, PartsCutAtEveryOffset) {
    for (std::size_t cut = 0; cut <= Bytes.size(); ++cut) {
        TLetterTally tally = NewTally();
        TFakeFileSystem files;
        TOutputFile output(files);
        output.Bind("out");
        output.Open();
        const std::unique_ptr<TByteStage::TWork> first = tally.NewWork();
        const std::unique_ptr<TByteStage::TWork> second = tally.NewWork();
        const std::string_view bytes = Bytes;
        tally.Prepare(*first, 0, bytes.substr(0, cut));
        tally.Prepare(*second, cut, bytes.substr(cut));
        tally.Pass(*first, output);
        tally.Pass(*second, output);
        tally.Finish(output);
        output.Close();
        ASSERT_EQ(tally.Letters(), Expected) << "cut at " << cut;
        ASSERT_EQ(tally.Bytes(), Bytes.size()) << "cut at " << cut;
        ASSERT_EQ(files.Files["out"], Bytes) << "cut at " << cut;
    }
}

// After a failed run the file keeps whole records, and its bytes are counted again from its
// start, in the pieces they are read back in: the counts are those of the records kept, whatever
// was counted before.
TEST_P(LetterTallyRun, RecountForgetsWhatWentBefore) {
    for (std::size_t kept = 0; kept <= Bytes.size(); ++kept) {
        if (kept < Bytes.size() && Bytes[kept] != Bytes.front())
            continue;
        const std::string_view bytes = std::string_view(Bytes).substr(0, kept);
        for (std::size_t cut = 0; cut <= kept; ++cut) {
            TLetterTally tally = NewTally();
            tally.Count(Bytes);
            tally.Recount();
            tally.Count(bytes.substr(0, cut));
            tally.Count(bytes.substr(cut));
            ASSERT_EQ(tally.Letters(), LettersOfLines(bytes, GetParam().Letters))
                << kept << " bytes kept, cut at " << cut;
            ASSERT_EQ(tally.Bytes(), kept);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LetterTallyRun, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<TRunCase>& info) { return std::string(info.param.Name); });

} // namespace
