// Where a shape's records end in a run's bytes, and the whole records a cut-short file keeps.

#include "engine/output/shape_layout.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/output/record_ends.h"
#include "tests/support/file_run.h"

namespace {

// The lengths sit around a line width of 60: 60 fills one line, 61 runs one letter over, 130 takes
// two lines and a part, and 0 leaves an empty line.
TRecordShape Sample() {
    TRecordShape shape;
    shape.Add("chr1", 130);
    shape.Add("e", 0);
    shape.Add("long_name_of_a_contig", 61);
    shape.Add("x", 60);
    return shape;
}

class ShapeLayout : public testing::TestWithParam<TRecordLayout> {};

// The ends are those of the records in the bytes that a run writes: each record's header starts
// where the one before it ends.
TEST_P(ShapeLayout, RecordEndsAreWhereTheNextHeaderStarts) {
    const auto shared = std::make_shared<const TRecordShape>(Sample());
    const TRecordShape& shape = *shared;
    // First number 2 and count 3, so records 2 to 4. Leaving out record 1 shows that the offsets
    // count from the start of the run and not of the shape.
    TRunDescription values = DescribeShapedRun(TRunDescription::DefaultLetters(), shared, 2, 3);
    values.Layout = GetParam();
    const std::string bytes = RunIntoFile(values, 0).Bytes;
    const std::vector<std::uint64_t> ends = RecordEndOffsets(values.Layout, shape, 2, 3);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends.back(), bytes.size());
    // Entry i ends record 2 + i, so the header found there belongs to record 3 + i. The length
    // read covers the mark, the prefix and the name. The last end has no header after it and is
    // compared with the file size instead.
    for (std::size_t i = 0; i + 1 < ends.size(); ++i)
        EXPECT_EQ(
            bytes.substr(ends[i],
                         1 + shape.Name(static_cast<std::uint32_t>(3 + i)).size() + values.Layout.Prefix.size()),
            values.Layout.HeaderText(static_cast<std::uint32_t>(3 + i), shape.Name(static_cast<std::uint32_t>(3 + i))))
            << i;
    // A file cut anywhere keeps the records that end within it.
    const TRecordEnds whole(2, std::make_shared<const std::vector<std::uint64_t>>(ends));
    EXPECT_EQ(whole.Within(0).Count, 0u);
    // Record 2 has no letters but still a header, so its end is above 0 and the subtraction can't
    // wrap.
    EXPECT_EQ(whole.Within(ends[0] - 1).Count, 0u);
    EXPECT_EQ(whole.Within(ends[0]).Count, 1u);
    // One byte into record 4 adds nothing: the end stays at that of record 3.
    EXPECT_EQ(whole.Within(ends[1] + 1).End, ends[1]);
    EXPECT_EQ(whole.Within(UINT64_MAX).Count, 3u);
    EXPECT_EQ(whole.FirstRecord(), 2u);
}

TRecordLayout Prefixed() {
    TRecordLayout layout = FastaLayout();
    layout.Prefix = "sim_";
    layout.Width = 13;
    return layout;
}

INSTANTIATE_TEST_SUITE_P(Table, ShapeLayout, testing::Values(TRecordLayout{}, FastaLayout(), Prefixed()));

} // namespace

namespace {

struct TWholeRecordsCase {
    const char* Name;
    std::uint64_t Count;
    std::uint64_t First;
    const char* Text;
};

class WholeRecordsWords : public testing::TestWithParam<TWholeRecordsCase> {};

// The last number is First + Count - 1, so 3 records from 5 read as 5 to 7. A start at 1 is worded
// as "the first" instead.
TEST_P(WholeRecordsWords, SayWhatTheFileHolds) {
    EXPECT_EQ(WholeRecordsText(GetParam().Count, GetParam().First), GetParam().Text);
}

const TWholeRecordsCase kWholeRecordsCases[] = {
    {"none", 0, 0, "; it holds no whole record"},
    {"the_first", 1, 1, "; it holds the first whole record"},
    {"the_first_ten", 10, 1, "; it holds the first 10 whole records"},
    {"one_of_a_slice", 1, 5, "; it holds 1 whole record, number 5"},
    {"three_of_a_slice", 3, 5, "; it holds 3 whole records, numbers 5 to 7"},
};

INSTANTIATE_TEST_SUITE_P(Table, WholeRecordsWords, testing::ValuesIn(kWholeRecordsCases),
                         [](const testing::TestParamInfo<TWholeRecordsCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
