#include "engine/output/record_buffer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/record_support.h"

namespace {

TPool SomePool() {
    TRandomSource source;
    source.Seed(42);
    return BuildPool({40, 30, 20, 10}, false, source);
}

// The record laid out by hand from the letters that the desktop program's format would carry.
std::string LaidOut(const TRecordLayout& layout, std::uint32_t number, std::string letters) {
    if (layout.Upper)
        for (char& letter : letters)
            letter = static_cast<char>(letter - 'a' + 'A');
    const std::string lineEnd(layout.LineEnd());
    if (layout.Fastq)
        return "@" + layout.Prefix + std::to_string(number) + layout.Suffix + "\n" + letters + "\n+\n" +
               std::string(letters.size(), layout.Quality) + "\n";
    std::string bytes = ">" + layout.Prefix + std::to_string(number) + lineEnd;
    if (layout.Width == 0 || letters.empty()) {
        bytes += letters + lineEnd;
    } else {
        for (std::size_t i = 0; i < letters.size(); i += layout.Width)
            bytes += letters.substr(i, layout.Width) + lineEnd;
    }
    if (layout.BlankLine)
        bytes += lineEnd;
    return bytes;
}

struct TBufferCase {
    const char* Name;
    std::uint32_t Width;
    bool Fasta;
    bool Upper;
    std::string Prefix;
    std::uint32_t Length;
    std::size_t Capacity;
    // FASTQ, with this suffix after the number.
    bool Fastq = false;
    std::string Suffix = "";
};

// The layout of a row of the table.
TRecordLayout LayoutOf(const TBufferCase& c) {
    TRecordLayout layout = c.Fasta ? FastaLayout() : c.Fastq ? FastqLayout('%') : TRecordLayout{};
    if (c.Width != 0 || !(c.Fasta || c.Fastq))
        layout.Width = c.Width;
    layout.Suffix = c.Suffix;
    layout.Upper = c.Upper;
    layout.Prefix = c.Prefix;
    return layout;
}

class RecordBuffer : public testing::TestWithParam<TBufferCase> {};

// Three records from one source: the same letters as the sequences built whole, in the layout,
// handed over in pieces no larger than the buffer; the same draws and notifications.
TEST_P(RecordBuffer, LaysOutTheLettersOfTheBuiltSequences) {
    const TBufferCase& c = GetParam();
    const TRecordLayout layout = LayoutOf(c);
    const TPool pool = SomePool();

    TRandomSource reference;
    reference.Seed(7);
    std::string expected;
    int expectedNotes = 0;
    for (std::uint32_t number = 65535; number < 65538; ++number)
        expected += LaidOut(layout, number, BuildSequence(pool, c.Length, reference, [&] { ++expectedNotes; }));

    TRandomSource source;
    source.Seed(7);
    std::string bytes;
    std::size_t largestPiece = 0;
    int notes = 0;
    TRecordBuffer buffer(
        layout,
        [&](std::string_view piece) {
            bytes += piece;
            largestPiece = std::max(largestPiece, piece.size());
        },
        c.Capacity);
    std::uint64_t size = 0;
    for (std::uint32_t number = 65535; number < 65538; ++number) {
        buffer.Append(number, pool, c.Length, source, [&] { ++notes; });
        size += layout.RecordSize(number, c.Length);
    }
    buffer.Flush();
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(source.State(), reference.State());
    EXPECT_EQ(notes, expectedNotes);
    EXPECT_LE(largestPiece, c.Capacity);
}

const TBufferCase kBufferCases[] = {
    {"desktop_layout", 0, false, false, "", 2500, TRecordBuffer::kDefaultCapacity},
    {"desktop_layout_tiny_buffer", 0, false, false, "", 2500, 7},
    {"fasta", 0, true, false, "", 2500, TRecordBuffer::kDefaultCapacity},
    {"fasta_whole_lines", 0, true, false, "", 1200, TRecordBuffer::kDefaultCapacity},
    {"fasta_tiny_buffer", 0, true, false, "", 1001, 5},
    {"fasta_width_one", 1, true, false, "", 30, TRecordBuffer::kDefaultCapacity},
    {"fasta_wide_past_notifications", 1500, true, false, "", 4000, 100},
    {"wrapped_cr_lf_with_blank_line", 70, false, false, "", 999, TRecordBuffer::kDefaultCapacity},
    // The widest lines that go in one block, and narrow ones, across many hand-overs.
    {"fasta_width_64_across_hand_overs", 64, true, false, "", 1000, 300},
    {"short_cr_lf_lines_across_hand_overs", 10, false, false, "", 95, 100},
    {"upper_and_prefix", 0, false, true, "read", 150, TRecordBuffer::kDefaultCapacity},
    // Two records of 64 bytes fit; the third is laid out across the hand-over.
    {"short_records_filling_the_buffer", 0, false, false, "id", 50, 130},
    {"fasta_upper_prefix", 0, true, true, "chr_", 150, 64},
    {"long_prefix_tiny_buffer", 0, true, false, std::string(40, 'p'), 3, 16},
    {"fastq_short_reads", 0, false, false, "", 150, TRecordBuffer::kDefaultCapacity, true},
    {"fastq_mates_upper_with_prefix", 0, false, true, "r", 150, TRecordBuffer::kDefaultCapacity, true, "/2"},
    // The quality line goes across hand-overs, past the notifications of its letters.
    {"fastq_long_read_tiny_buffer", 0, false, false, "", 2500, 7, true, "/1"},
    {"fastq_short_reads_filling_the_buffer", 0, false, false, "id", 50, 130, true},
    {"fastq_empty_read", 0, false, false, "", 0, TRecordBuffer::kDefaultCapacity, true},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordBuffer, testing::ValuesIn(kBufferCases),
                         [](const testing::TestParamInfo<TBufferCase>& info) { return std::string(info.param.Name); });

// Many records at once: the bytes and the end state of Append one record after the other, each
// from the next pool, in every layout of the table, across hand-overs of a small buffer too.
TEST_P(RecordBuffer, RecordsAtOnceAreThoseOfOneAtATime) {
    const TBufferCase& c = GetParam();
    const TRecordLayout layout = LayoutOf(c);
    const TComposition composition{40, 30, 20, 10};
    constexpr std::uint32_t kFirst = 98;
    constexpr std::uint64_t kCount = 5;

    TRandomSource reference;
    reference.Seed(11);
    std::string expected;
    TRecordBuffer one(
        layout, [&](std::string_view piece) { expected += piece; }, c.Capacity);
    TRecordPools onePools(std::nullopt, composition, false, c.Length);
    for (std::uint32_t number = kFirst; number < kFirst + kCount; ++number)
        one.Append(number, onePools.Next(reference), c.Length, reference, [] {});
    one.Flush();

    TRandomSource source;
    source.Seed(11);
    std::string bytes;
    TRecordBuffer many(
        layout, [&](std::string_view piece) { bytes += piece; }, c.Capacity);
    TRecordPools pools(std::nullopt, composition, false, c.Length);
    many.AppendRecords(kFirst, kCount, c.Length, pools, source);
    many.Flush();
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(source.State(), reference.State());
}

TMarkovChain SomeChain() {
    TKmerCounts counts(2);
    counts.Feed("acgtttgacgatcgatcgggacgatgcaaaaaaaaacgatcgattttttgcatgcatgcgcgcatatatggcca");
    return TMarkovChain::FromCounts(counts);
}

// A chain's records at once, and each one whole, in every layout of the table: the letters that
// DrawChainLetters draws for each record from its own state, laid out, and the state after them.
TEST_P(RecordBuffer, ChainRecordsAreTheirLettersLaidOut) {
    const TBufferCase& c = GetParam();
    const TRecordLayout layout = LayoutOf(c);
    const TMarkovChain chain = SomeChain();
    constexpr std::uint32_t kFirst = 9;
    constexpr std::uint64_t kCount = 19;

    std::string expected;
    std::uint32_t state = 13;
    for (std::uint32_t number = kFirst; number < kFirst + kCount; ++number) {
        TRandomSource letters;
        letters.Seed(state);
        TChainContext context;
        std::string drawn(c.Length, ' ');
        DrawChainLetters(chain, ChainLetters(false), context, letters, drawn.data(), drawn.size());
        expected += LaidOut(layout, number, drawn);
        state = letters.State();
    }

    TRandomSource source;
    source.Seed(13);
    std::string bytes;
    TRecordBuffer many(
        layout, [&](std::string_view piece) { bytes += piece; }, c.Capacity);
    many.AppendChainRecords(kFirst, kCount, chain, ChainLetters(false), c.Length, source);
    many.Flush();
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(source.State(), state);

    source.Seed(13);
    std::string single;
    TRecordBuffer one(
        layout, [&](std::string_view piece) { single += piece; }, c.Capacity);
    for (std::uint32_t number = kFirst; number < kFirst + kCount; ++number) {
        TChainContext context;
        one.AppendChainPiece(number, chain, ChainLetters(false), c.Length, 0, c.Length, context, source, [] {});
        one.AppendQuality(c.Length, 0, c.Length);
    }
    one.Flush();
    EXPECT_EQ(single, expected);
    EXPECT_EQ(source.State(), state);
}

// The numbers of the records in a row, counted on from the last one's digits where they follow
// it and written anew where they do not.
struct TNumbersCase {
    const char* Name;
    std::vector<std::uint32_t> Numbers;
};

void PrintTo(const TNumbersCase& row, std::ostream* os) {
    *os << row.Name;
}

class RecordBufferNumbers : public testing::TestWithParam<TNumbersCase> {};

TEST_P(RecordBufferNumbers, EveryHeaderHasItsNumber) {
    const TPool pool = SomePool();
    TRandomSource reference;
    reference.Seed(3);
    std::string expected;
    for (const std::uint32_t number : GetParam().Numbers)
        expected += LaidOut(TRecordLayout{}, number, BuildSequence(pool, 5, reference, [] {}));
    TRandomSource source;
    source.Seed(3);
    std::string bytes;
    TRecordBuffer buffer(TRecordLayout{}, [&](std::string_view piece) { bytes += piece; });
    for (const std::uint32_t number : GetParam().Numbers)
        buffer.Append(number, pool, 5, source, [] {});
    buffer.Flush();
    EXPECT_EQ(bytes, expected);
}

const TNumbersCase kNumbersCases[] = {
    {"one_to_twelve", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {"into_three_digits", {98, 99, 100, 101}},
    {"into_ten_digits", {999999998, 999999999, 1000000000, 1000000001}},
    {"last_numbers", {4294967293, 4294967294, 4294967295}},
    {"backwards", {11, 10, 9, 8}},
    {"gaps", {7, 9, 19, 20, 199, 200}},
    {"same_number_twice", {39, 39, 40}},
    {"after_the_last_number", {4294967295, 1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordBufferNumbers, testing::ValuesIn(kNumbersCases),
                         [](const testing::TestParamInfo<TNumbersCase>& info) { return std::string(info.param.Name); });

TEST(RecordBufferFlush, HandsOverOnlyWhatIsThere) {
    std::vector<std::size_t> pieces;
    TRecordBuffer buffer(
        TRecordLayout{}, [&](std::string_view piece) { pieces.push_back(piece.size()); }, 10);
    buffer.Flush();
    EXPECT_TRUE(pieces.empty());
    TRandomSource source;
    buffer.Append(1, SomePool(), 3, source, [] {}); // ">1\r\n" + 3 + 4 = 11 bytes
    EXPECT_EQ(pieces, (std::vector<std::size_t>{10}));
    buffer.Flush();
    buffer.Flush();
    EXPECT_EQ(pieces, (std::vector<std::size_t>{10, 1}));
}

} // namespace

// Storage without room for the excess past its end would be written beyond it: refused in every
// build, not only where asserts are compiled in.
TEST(RecordBufferStorage, TooSmallForItsExcessIsRefused) {
    std::vector<char> storage(TRecordBuffer::StorageFor(1) - 1);
    EXPECT_THROW(TRecordBuffer(
                     TRecordLayout{}, [](std::string_view) {}, std::span<char>(storage)),
                 std::logic_error);
    storage.resize(TRecordBuffer::StorageFor(1));
    EXPECT_NO_THROW(TRecordBuffer(
        TRecordLayout{}, [](std::string_view) {}, std::span<char>(storage)));
}
