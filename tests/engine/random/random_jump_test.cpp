/*
 * Checks that jumping the generator ahead by a number of steps gives the same state as making that
 * many draws one by one. RandomJump and StateAfter are both held to TRandomSource.
 */
#include "engine/random/random_jump.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "engine/random/random_source.h"

namespace {

struct TJumpCase {
    const char* Name;
    std::uint32_t Start;
    std::uint64_t Steps;
};

void PrintTo(const TJumpCase& row, std::ostream* os) {
    *os << row.Name;
}

// Zero steps must leave the start as it is, and a start of 0xFFFFFFFF makes the arithmetic wrap at
// 32 bits.
const TJumpCase kJumpCases[] = {
    {"no_step_keeps_the_state", 12345, 0},
    {"one_step_is_one_draw", 0, 1},
    {"one_step_from_the_top_wraps", 0xFFFFFFFFu, 1},
    {"a_lane_width", 987654321, 64},
    {"an_odd_number_of_steps", 42, 1001},
    {"a_notification_of_steps", 0x80000000u, 1000},
    {"a_hundred_thousand_steps", 3176944188u, 100000},
};

class RandomJumpTest : public testing::TestWithParam<TJumpCase> {};

TEST_P(RandomJumpTest, EqualsAsManyDraws) {
    const TJumpCase& row = GetParam();
    TRandomSource source;
    source.Seed(row.Start);
    for (std::uint64_t i = 0; i < row.Steps; ++i)
        source.Draw(100);
    EXPECT_EQ(RandomJump(row.Steps).Apply(row.Start), source.State());
    EXPECT_EQ(StateAfter(row.Start, row.Steps), source.State());
}

INSTANTIATE_TEST_SUITE_P(Steps, RandomJumpTest, testing::ValuesIn(kJumpCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The generator runs through all 2^32 states before it repeats.
TEST(RandomJumpTest, AWholePeriodComesBackToTheStart) {
    // Returning after 2^32 steps means the period divides 2^32; not returning after 2^31 rules out
    // the shorter divisors.
    EXPECT_EQ(StateAfter(0xDEADBEEFu, std::uint64_t{1} << 32), 0xDEADBEEFu);
    EXPECT_NE(StateAfter(0xDEADBEEFu, std::uint64_t{1} << 31), 0xDEADBEEFu);
}

} // namespace
