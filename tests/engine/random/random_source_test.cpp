/*
 * Pins the generator to known draws and states, and its clock seed to the milliseconds since
 * midnight. The clock is passed in as a function, so the seeding is tested with fixed times, while
 * the system clock is only checked for its ranges.
 */
#include "engine/random/random_source.h"

#include <gtest/gtest.h>

TEST(RandomSource, DrawsFromStateZeroAsTheGeneratorDefinesThem) {
    TRandomSource source;
    source.Seed(0);
    EXPECT_EQ(source.Draw(100), 0u);
    EXPECT_EQ(source.State(), 1u);

    source.Seed(0);
    // The numbers fit state = state * 134775813 + 1 modulo 2^32, with a draw being the new state
    // times the bound, divided by 2^32. The third draw is 3698175007 * 10 / 2^32 = 8.6, cut to 8.
    const std::uint32_t expectedDraws[] = {0, 0, 8, 2, 2};
    const std::uint32_t expectedStates[] = {1, 134775814, 3698175007};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(source.Draw(10), expectedDraws[i]) << "draw " << i;
        if (i < 3) {
            EXPECT_EQ(source.State(), expectedStates[i]) << "draw " << i;
        }
    }
}

TEST(RandomSource, BoundsZeroAndOneGiveZeroButStillAdvance) {
    TRandomSource source;
    source.Seed(3698175007u);
    EXPECT_EQ(source.Draw(0), 0u);
    EXPECT_EQ(source.Draw(1), 0u);
    TRandomSource reference;
    reference.Seed(3698175007u);
    // Another bound than above: the state may depend on the number of draws, not on their bounds.
    reference.Draw(7);
    reference.Draw(7);
    EXPECT_EQ(source.State(), reference.State());
}

struct TClockCase {
    const char* Name;
    TTimeOfDay time;
    std::uint32_t state;
};

class SeedFromClock : public testing::TestWithParam<TClockCase> {};

// The seam takes a plain function, so each row's time goes through a static.
TTimeOfDay gClockReading;
TTimeOfDay ReadTestClock() {
    return gClockReading;
}

TEST_P(SeedFromClock, StateIsMillisecondsSinceMidnight) {
    gClockReading = GetParam().time;
    TRandomSource source;
    // Differs from the expected states, so a clock seeding that changed nothing would fail.
    source.Seed(12345);
    source.SeedFromClock(ReadTestClock);
    EXPECT_EQ(source.State(), GetParam().state);
}

// 13 * 3600000 + 45 * 60000 + 30 * 1000 + 250 = 49530250.
INSTANTIATE_TEST_SUITE_P(Times, SeedFromClock,
                         testing::Values(TClockCase{"quarter_to_two", {13, 45, 30, 250}, 49530250},
                                         TClockCase{"midnight", {0, 0, 0, 0}, 0},
                                         TClockCase{"last_millisecond", {23, 59, 59, 999}, 86399999}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RandomSource, SystemClockGivesATimeOfDay) {
    const TTimeOfDay now = ReadUtcTimeOfDay();
    EXPECT_LT(now.Hour, 24u);
    EXPECT_LT(now.Minute, 60u);
    EXPECT_LT(now.Second, 60u);
    EXPECT_LT(now.Millisecond, 1000u);
}
