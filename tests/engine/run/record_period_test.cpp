#include "engine/run/record_period.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct TPeriodCase {
    const char* Name;
    std::uint32_t Length;
    std::uint32_t First;
    std::uint32_t Count;
    std::optional<std::uint32_t> Reusing;
    std::optional<std::uint32_t> Repeated; // the first record equal to an earlier one
    std::uint32_t Repeats = 0;             // the earlier one
};

class RecordPeriodTable : public testing::TestWithParam<TPeriodCase> {};

TEST_P(RecordPeriodTable, ReusedDrawsAndRepeatedRecords) {
    const TPeriodCase& c = GetParam();
    const std::uint32_t last = c.First + c.Count - 1;
    EXPECT_EQ(FirstRecordReusingDraws(c.Length, c.First, last), c.Reusing);
    const auto repeat = FirstRepeatedRecord(c.Length, c.First, last);
    ASSERT_EQ(repeat.has_value(), c.Repeated.has_value());
    if (repeat) {
        EXPECT_EQ(repeat->Record, *c.Repeated);
        EXPECT_EQ(repeat->Repeats, c.Repeats);
    }
}

// clang-format off
const TPeriodCase kPeriodCases[] = {
    // 250 draws a record, 2 * 125: draws are reused from record 17179870 on, and records repeat
    // every 2^31.
    {"l150_within", 150, 1, 17179869, std::nullopt, std::nullopt},
    {"l150_first_reusing", 150, 17179870, 1, 17179870, std::nullopt},
    {"l150_slice_across_reuse", 150, 17179860, 20, 17179870, std::nullopt},
    {"l150_first_repeat", 150, 2147483648u, 2, 2147483648u, 2147483649u, 1},
    {"l150_past_first_repeat", 150, 2147483650u, 1, 2147483650u, 2147483650u, 2},
    // 384 draws, 2^7 * 3: records repeat every 2^25.
    {"l284_within", 284, 11184810, 1, std::nullopt, std::nullopt},
    {"l284_first_reusing", 284, 11184810, 2, 11184811, std::nullopt},
    {"l284_first_repeat", 284, 33554400, 100, 33554400, 33554433, 1},
    // 101 draws, odd: reused from record 42524429 on, never repeated.
    {"l1_within", 1, 1, 42524428, std::nullopt, std::nullopt},
    {"l1_largest_count", 1, 1, 4294967295u, 42524429, std::nullopt},
    {"l1_last_record", 1, 4294967295u, 1, 4294967295u, std::nullopt},
    // 2^26 draws: 64 records use the period up exactly, and record 65 is record 1 again.
    {"l67108764_n64", 67108764, 1, 64, std::nullopt, std::nullopt},
    {"l67108764_n65", 67108764, 1, 65, 65, 65, 1},
    {"l67108764_slice_across", 67108764, 64, 2, 65, 65, 1},
    {"l67108764_slice_past", 67108764, 130, 1, 130, 130, 66},
    // 100000100 draws, 2^2 * 25000025: reused from record 43 on, repeated every 2^30.
    {"l100000000_within", 100000000, 1, 42, std::nullopt, std::nullopt},
    {"l100000000_first_reusing", 100000000, 1, 43, 43, std::nullopt},
    {"l100000000_first_repeat", 100000000, 1073741825, 1, 1073741825, 1073741825, 1},
    // Empty records still take the 100 draws of their pool.
    {"l0_first_reusing", 0, 42949672, 2, 42949673, std::nullopt},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, RecordPeriodTable, testing::ValuesIn(kPeriodCases),
                         [](const testing::TestParamInfo<TPeriodCase>& info) { return std::string(info.param.Name); });

TEST(RecordPeriod, IsTheFactorOfTwoMissingFromTheDraws) {
    EXPECT_EQ(RecordPeriod(1), std::uint64_t{1} << 32);
    EXPECT_EQ(RecordPeriod(150), std::uint64_t{1} << 31);
    EXPECT_EQ(RecordPeriod(284), std::uint64_t{1} << 25);
    EXPECT_EQ(RecordPeriod(67108764), 64u);
    // 2^32 draws a record: every record starts where the one before it started.
    EXPECT_EQ(RecordPeriod(4294967196u), 1u);
}

// A named shape of `count` records of one length.
TRecordShape SameLengths(std::uint32_t length, std::uint32_t count) {
    TRecordShape shape;
    for (std::uint32_t number = 1; number <= count; ++number)
        shape.Add(std::to_string(number), length);
    return shape;
}

struct TUniformCase {
    const char* Name;
    std::uint32_t Length;
    std::uint32_t First;
    std::uint32_t Count;
};

class RecordPeriodOfUniformShapes : public testing::TestWithParam<TUniformCase> {};

// The rules for a shape, on a Uniform shape and on a named one of equal lengths, say what the
// rules for one length say.
TEST_P(RecordPeriodOfUniformShapes, AgreeWithTheRulesForOneLength) {
    const TUniformCase& c = GetParam();
    const std::uint32_t last = c.First + c.Count - 1;
    const auto reusing = FirstRecordReusingDraws(c.Length, c.First, last);
    const auto repeat = FirstRepeatedRecord(c.Length, c.First, last);
    for (const TRecordShape& shape : {TRecordShape::Uniform(c.Length, last), SameLengths(c.Length, last)}) {
        EXPECT_EQ(FirstRecordReusingDraws(shape, c.First, last), reusing) << shape.Named();
        const auto general = FirstRepeatedRecord(shape, c.First, last);
        ASSERT_EQ(general.has_value(), repeat.has_value()) << shape.Named();
        if (repeat) {
            EXPECT_EQ(general->Record, repeat->Record) << shape.Named();
            EXPECT_EQ(general->Repeats, repeat->Repeats) << shape.Named();
        }
    }
}

// Lengths whose draws hold high powers of two, so that records repeat within a few hundred.
const TUniformCase kUniformCases[] = {
    {"l67108764_n64", 67108764, 1, 64},
    {"l67108764_n65", 67108764, 1, 65},
    {"l67108764_slice_across", 67108764, 64, 2},
    {"l67108764_slice_past", 67108764, 130, 1},
    {"l16777116_slice_across_repeat", 16777116, 250, 50},
    {"l2147483548_every_other", 2147483548u, 1, 6},
    {"l2147483548_slice_past", 2147483548u, 5, 2},
    {"l4294967196_each_the_last", 4294967196u, 1, 3},
    {"l4294967295_reuses_at_once", 4294967295u, 1, 3},
    {"l1000001_odd_draws", 1000001, 4290, 10},
    {"l1000001_before_reuse", 1000001, 1, 4294},
    {"l0_short", 0, 1, 1000},
    {"l100663196_three_parts_of_two", 100663196, 1, 200},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordPeriodOfUniformShapes, testing::ValuesIn(kUniformCases),
                         [](const testing::TestParamInfo<TUniformCase>& info) { return std::string(info.param.Name); });

// Draws of A and B together are 2^32: 4293918720 and 1048576.
constexpr std::uint32_t kA = 4293918620u;
constexpr std::uint32_t kB = 1048476u;
// 2^31 draws, and 2^31 draws in two records of 7 and kHalf - 107 letters.
constexpr std::uint32_t kHalf = 2147483548u;

struct TShapeCase {
    const char* Name;
    std::vector<std::uint32_t> Lengths;
    std::uint32_t First;
    std::uint32_t Last;
    std::optional<std::uint32_t> Reusing;
    std::optional<std::uint32_t> Repeated;
    std::uint32_t Repeats = 0;
};

// The rules of a shape's records drawn from pools, or (`chain`) from a Markov chain.
void ExpectPeriodRules(const TShapeCase& c, bool chain) {
    TRecordShape shape;
    for (const std::uint32_t length : c.Lengths)
        shape.Add(std::to_string(shape.Count() + 1), length);
    EXPECT_EQ(chain ? FirstRecordReusingChainDraws(shape, c.First, c.Last)
                    : FirstRecordReusingDraws(shape, c.First, c.Last),
              c.Reusing);
    const auto repeat =
        chain ? FirstRepeatedChainRecord(shape, c.First, c.Last) : FirstRepeatedRecord(shape, c.First, c.Last);
    ASSERT_EQ(repeat.has_value(), c.Repeated.has_value());
    if (repeat) {
        EXPECT_EQ(repeat->Record, *c.Repeated);
        EXPECT_EQ(repeat->Repeats, c.Repeats);
    }
}

class RecordPeriodOfShapes : public testing::TestWithParam<TShapeCase> {};

TEST_P(RecordPeriodOfShapes, ReusedDrawsAndRepeatedRecords) {
    ExpectPeriodRules(GetParam(), false);
}

// clang-format off
const TShapeCase kShapeCases[] = {
    {"short_records_stay_within", {150, 3000, 1, 0}, 1, 4, std::nullopt, std::nullopt},
    {"longest_record_reuses_at_once", {4294967295u, 5}, 1, 2, 1, std::nullopt},
    // Record 3 starts at draw 2^32, where record 1 started, with record 1's length; record 4
    // where record 2 did.
    {"same_length_and_state_repeats", {kA, kB, kA, kB}, 1, 4, 3, 3, 1},
    {"repeat_of_a_record_before_the_slice", {kA, kB, kA, kB}, 4, 4, 4, 4, 2},
    {"slice_before_the_reuse", {kA, kB, kA, kB}, 1, 2, std::nullopt, std::nullopt},
    // Record 3 starts where record 1 did, but is shorter.
    {"same_state_other_length_is_no_repeat", {kA, kB, kB}, 1, 3, 3, std::nullopt},
    {"same_length_other_state_is_no_repeat", {kA, kA, kA}, 1, 3, 2, std::nullopt},
    // Records 1, 3 and 5 start from one state with one length: record 5 is named with 3, the
    // nearest.
    {"nearest_equal_record_is_named", {kA, kB, kA, kB, kA}, 5, 5, 5, 5, 3},
    {"first_repeat_of_the_slice_wins", {kA, kB, kA, kB}, 3, 4, 3, 3, 1},
    // Record 3 ends where the period does; record 4 starts where record 1 did, as long.
    {"halves_and_a_split_half", {kHalf, 7, kHalf - 107, kHalf, kHalf}, 1, 5, 4, 4, 1},
    {"slice_past_the_last_repeat", {kA, kB, kA, 1}, 4, 4, 4, std::nullopt},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, RecordPeriodOfShapes, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<TShapeCase>& info) { return std::string(info.param.Name); });

// Records of a Markov chain take their letters' draws alone: lengths of 2^31 put record 3 at
// draw 2^32, where record 1 started, where with pools it would start 200 draws later.
constexpr std::uint32_t kHalfDraws = 2147483648u;

class RecordPeriodOfChainShapes : public testing::TestWithParam<TShapeCase> {};

TEST_P(RecordPeriodOfChainShapes, ReusedDrawsAndRepeatedRecords) {
    ExpectPeriodRules(GetParam(), true);
}

// clang-format off
const TShapeCase kChainShapeCases[] = {
    {"halves_repeat_two_records_back", {kHalfDraws, kHalfDraws, kHalfDraws}, 1, 3, 3, 3, 1},
    {"two_halves_end_at_the_period", {kHalfDraws, kHalfDraws}, 1, 2, std::nullopt, std::nullopt},
    {"first_reuse_within_a_slice", {kHalfDraws, kHalfDraws, 5, 6, 7}, 4, 5, 4, std::nullopt},
    {"the_last_letter_at_the_period_is_within", {4294967295u, 1}, 1, 2, std::nullopt, std::nullopt},
    {"one_letter_past_the_period", {4294967295u, 2}, 1, 2, 2, std::nullopt},
    // Empty records take no draw: they start where the next one does, and repeat nothing.
    {"empty_records_are_no_repeats", {0, 0, 5, 0}, 1, 4, std::nullopt, std::nullopt},
    {"empty_record_after_the_period", {kHalfDraws, kHalfDraws, 0, kHalfDraws}, 1, 4, 4, 4, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, RecordPeriodOfChainShapes, testing::ValuesIn(kChainShapeCases),
                         [](const testing::TestParamInfo<TShapeCase>& info) { return std::string(info.param.Name); });

// On uniform shapes the chain's rules are those of LENGTH draws a record.
TEST(RecordPeriodOfChainShapes, UniformShapesTakeLengthDrawsARecord) {
    const TRecordShape shape = TRecordShape::Uniform(150, 4294967295u);
    EXPECT_EQ(FirstRecordReusingChainDraws(shape, 1, 4294967295u), FirstRecordReusingDrawsOf(150, 1, 4294967295u));
    const auto repeat = FirstRepeatedChainRecord(shape, 1, 4294967295u);
    ASSERT_TRUE(repeat.has_value());
    EXPECT_EQ(repeat->Record, FirstRepeatedRecordOf(150, 1, 4294967295u)->Record);
    EXPECT_EQ(FirstRecordReusingChainDraws(TRecordShape::Uniform(0, 10), 1, 10), std::nullopt);
}

} // namespace
