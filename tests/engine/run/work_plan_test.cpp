#include "engine/run/work_plan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct TPlanCase {
    const char* Name;
    TWorkShape Shape;
    std::uint32_t Threads;
    std::size_t WorkBytes;
    TWorkPlan Expected;
};

void PrintTo(const TPlanCase& row, std::ostream* os) {
    *os << row.Name;
}

TWorkShape Shape(std::uint32_t length, std::uint32_t count, TRecordLayout layout = {}) {
    TWorkShape shape;
    shape.Length = length;
    shape.Count = count;
    shape.Layout = layout;
    return shape;
}

// A header longer than the work size: only a record's first piece holds it.
TRecordLayout LongPrefix() {
    TRecordLayout layout = FastaLayout();
    layout.Prefix.assign(5000, 'r');
    return layout;
}

class WorkPlan : public testing::TestWithParam<TPlanCase> {};

TEST_P(WorkPlan, CutsTheRun) {
    const TPlanCase& c = GetParam();
    const TWorkPlan plan = PlanWork(c.Shape, c.Threads, c.WorkBytes);
    EXPECT_EQ(plan.Items, c.Expected.Items);
    EXPECT_EQ(plan.RecordsPerItem, c.Expected.RecordsPerItem);
    EXPECT_EQ(plan.PiecesPerRecord, c.Expected.PiecesPerRecord);
    EXPECT_EQ(plan.LettersPerPiece, c.Expected.LettersPerPiece);
    EXPECT_EQ(plan.Capacity, c.Expected.Capacity);
    EXPECT_EQ(plan.Threads, c.Expected.Threads);
    // Whatever the cut, every item fits its buffer and all buffers stay within the bound.
    if (plan.Items != 0) {
        const std::uint32_t last = c.Shape.FirstRecord + c.Shape.Count - 1;
        if (plan.PiecesPerRecord == 1) {
            EXPECT_GE(plan.Capacity, plan.RecordsPerItem * c.Shape.Layout.RecordSize(last, c.Shape.Length));
        }
        EXPECT_LE(plan.Threads, plan.Items);
        EXPECT_LE(plan.Capacity * plan.Threads, kWorkBytesInFlight * 3 / 2);
    }
}

// Records of the plain layout are the header ">N", the letters and a blank line, with CR LF line
// ends: 1000 letters make 1007 bytes and the digits of the number.
const TPlanCase kPlanCases[] = {
    // 3000008 bytes on one thread: a quarter of the run each, 750002 bytes; less the three
    // line ends a piece may hold, 749996 letters, so four full pieces and a last of 16.
    {"long_record_cut_in_pieces", Shape(3000000, 1), 1, kDefaultWorkBytes, {5, 1, 5, 749996, 750004, 1}},
    // 113-byte records and 4096-byte work: 36 records come nearest.
    {"short_records_grouped", Shape(100, 100000), 1, 4096, {2778, 36, 1, 0, 4068, 1}},
    // 101000 bytes for two threads: not the whole run in one item of 1 MiB, but two of 64 KiB
    // at least, shared evenly: 50 records each.
    {"short_run_cut_smaller", Shape(1000, 100), 2, kDefaultWorkBytes, {2, 50, 1, 0, 50500, 2}},
    // 16 records of 1009 bytes make one item of the least size; four threads get one each.
    {"items_shared_evenly_among_threads", Shape(1000, 16), 4, kDefaultWorkBytes, {4, 4, 1, 0, 4036, 4}},
    // The letters of a piece fill the work size without the header of 5000 and more bytes:
    // 19 items of 4001 bytes, pieces of 3932 letters of 60 to a line, never pieces of one
    // letter; the first piece's buffer holds the header too.
    {"header_longer_than_the_work_size", Shape(20000, 3, LongPrefix()), 1, 4096, {18, 1, 6, 3932, 9003, 1}},
    // 64 threads of 1 MiB would hold 64 MiB at once: each works in 256 KiB, 258 records of
    // 1015 bytes.
    {"in_flight_limit", Shape(1000, 10000000), 64, kDefaultWorkBytes, {38760, 258, 1, 0, 261870, 64}},
    // 36 bytes for eight threads: items of 5 bytes would be due, so records of 18 bytes are
    // cut into pieces of one letter.
    {"tiny_run_cut_into_letters", Shape(10, 2), 8, kDefaultWorkBytes, {20, 1, 10, 1, 9, 8}},
    {"fewer_items_than_threads", Shape(1, 1), 8, kDefaultWorkBytes, {1, 1, 1, 1, 9, 1}},
    {"count_zero_has_no_items", Shape(100, 0), 4, kDefaultWorkBytes, {0, 1, 1, 0, 1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Table, WorkPlan, testing::ValuesIn(kPlanCases),
                         [](const testing::TestParamInfo<TPlanCase>& info) { return std::string(info.param.Name); });

struct TDefaultThreadsCase {
    const char* Name;
    std::uint64_t RunBytes;
    std::uint32_t Most;
    std::uint32_t Expected;
};

void PrintTo(const TDefaultThreadsCase& row, std::ostream* os) {
    *os << row.Name;
}

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

const TDefaultThreadsCase kDefaultThreadsCases[] = {
    {"empty_run_takes_one", 0, 8, 1},
    {"run_below_two_mib_takes_one", 2 * kMiB - 1, 8, 1},
    // 65,000 records of 100 letters in the plain layout.
    {"seven_mib_take_three", 7268894, 8, 3},
    {"one_for_every_two_mib", 8 * kMiB, 8, 4},
    {"long_run_takes_the_most", std::uint64_t{1} << 40, 8, 8},
    {"fewer_cores_than_the_bytes_are_worth", 100 * kMiB, 2, 2},
    {"no_core_counts_as_one", 100 * kMiB, 0, 1},
};

class DefaultThreads : public testing::TestWithParam<TDefaultThreadsCase> {};

TEST_P(DefaultThreads, TakesOneForEveryTwoMibWithinTheMost) {
    const TDefaultThreadsCase& c = GetParam();
    EXPECT_EQ(DefaultThreadsForRun(c.RunBytes, c.Most), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DefaultThreads, testing::ValuesIn(kDefaultThreadsCases),
                         [](const testing::TestParamInfo<TDefaultThreadsCase>& info) {
                             return std::string(info.param.Name);
                         });

struct TShapedPlanCase {
    const char* Name;
    std::vector<std::uint32_t> Lengths;
    std::uint32_t First;
    std::uint32_t Count;
    TRecordLayout Layout;
    std::uint32_t Threads;
    std::size_t WorkBytes;
    std::uint64_t Items; // how many the cut makes
};

void PrintTo(const TShapedPlanCase& row, std::ostream* os) {
    *os << row.Name;
}

class ShapedWorkPlan : public testing::TestWithParam<TShapedPlanCase> {};

// Whatever the cut, the items hold every record and every letter once, in order, each piece
// follows the one before it in its record (in FASTQ the pieces of qualities after those of
// letters), each item's offset is where its bytes start, and every item fits the capacity.
TEST_P(ShapedWorkPlan, CutsEveryRecordOnceInOrder) {
    const TShapedPlanCase& c = GetParam();
    TRecordShape shape;
    for (const std::uint32_t length : c.Lengths)
        shape.Add(std::string("r").append(std::to_string(shape.Count() + 1)), length);
    const TShapedWorkPlan cut = PlanShapedWork(shape, c.First, c.Count, c.Layout, c.Threads, c.WorkBytes);
    EXPECT_EQ(cut.Plan.Items, c.Items);
    ASSERT_EQ(cut.Items.size(), cut.Plan.Items);
    EXPECT_LE(cut.Plan.Threads, std::max<std::uint64_t>(1, cut.Plan.Items));
    std::uint32_t record = c.First;
    std::uint32_t letter = 0; // within `record`, of a record cut into pieces
    bool qualities = false;   // the pieces of `record`'s qualities have begun
    std::uint64_t offset = 0;
    for (const TWorkItem& item : cut.Items) {
        ASSERT_EQ(item.Record, record);
        EXPECT_EQ(item.Offset, offset);
        const std::string name(shape.Name(record));
        if (!item.Piece) {
            EXPECT_EQ(letter, 0u);
            std::uint64_t bytes = 0;
            for (std::uint32_t i = 0; i < item.Records; ++i)
                bytes += c.Layout.RecordSize(record + i, shape.Length(record + i), shape.Name(record + i));
            EXPECT_LE(bytes, cut.Plan.Capacity);
            offset += bytes;
            record += item.Records;
            continue;
        }
        const std::uint32_t length = shape.Length(record);
        const std::uint64_t size = c.Layout.RecordSize(record, length, name);
        // Where the quality line starts: after the letters and the "+" line.
        const std::uint64_t lettersEnd = size - c.Layout.QualitySize(length);
        if (item.Begin == 0 && letter == length && c.Layout.Fastq)
            qualities = true, letter = 0;
        EXPECT_EQ(item.Quality, qualities);
        EXPECT_EQ(item.Begin, letter);
        EXPECT_GT(item.End, item.Begin);
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        if (item.Quality) {
            start = lettersEnd + item.Begin;
            end = item.End == length ? size : lettersEnd + item.End;
        } else {
            start = item.Begin == 0 ? 0 : c.Layout.LetterOffset(record, item.Begin, name);
            end = item.End == length ? lettersEnd : c.Layout.LetterOffset(record, item.End, name);
        }
        EXPECT_LE(end - start, cut.Plan.Capacity);
        offset = item.Offset - start + end;
        letter = item.End;
        if (item.End == length && (item.Quality || !c.Layout.Fastq)) {
            ++record;
            letter = 0;
            qualities = false;
        }
    }
    EXPECT_EQ(record, c.First + c.Count);
}

// clang-format off
const TShapedPlanCase kShapedPlanCases[] = {
    // 15 bytes a record of 10 letters, 9 for an empty one: all in one item of 64 KiB.
    {"short_records_in_one_item", {10, 0, 10, 0, 10}, 1, 5, FastaLayout(), 1, kDefaultWorkBytes, 1},
    // 305037 bytes in items of 4068, the size that cuts them into 75: 300000 letters in 76
    // pieces of 3998 letters of 60 to a line, and the short records either side together in an
    // item each.
    {"long_record_among_short_ones", {5, 0, 300000, 7, 9}, 1, 5, FastaLayout(), 1, 4096, 78},
    {"slice_from_the_long_record", {5, 0, 300000, 7, 9}, 3, 2, FastaLayout(), 4, 4096, 78},
    {"slice_of_the_empty_record", {5, 0, 300000, 7, 9}, 2, 1, FastaLayout(), 4, 4096, 1},
    // 70 records of about 1009 bytes in items of about 3924 bytes, up to half again: 5 an item.
    {"neighbours_grouped_up_to_half_again", std::vector<std::uint32_t>(70, 1000), 1, 70, {}, 1, 4096, 14},
    // A long read among short ones: its letters in pieces, then its qualities in as many (74 each
    // in the items of the whole run, 75 in those of the slice), the short reads in items of their own.
    {"long_read_letters_then_qualities", {5, 300000, 7}, 1, 3, FastqLayout(), 1, 4096, 2 * 74 + 2},
    {"slice_of_the_long_read", {5, 300000, 7}, 2, 1, FastqLayout(), 4, 4096, 2 * 75},
    // 400016 bytes in 9 items for three threads, of 44446 bytes: 5 pieces a record.
    {"long_records_side_by_side", {200000, 200000}, 1, 2, {}, 3, 65536, 10},
    {"no_records", {5, 6}, 2, 0, {}, 2, 4096, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ShapedWorkPlan, testing::ValuesIn(kShapedPlanCases),
                         [](const testing::TestParamInfo<TShapedPlanCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
