#include "engine/run/record_period.h"

#include <gtest/gtest.h>
#include <string>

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

} // namespace
