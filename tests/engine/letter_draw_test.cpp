/*
 * Compares DrawLettersWith, DrawLetters and BuildSequence with plain loops that take one Draw(100)
 * per letter. Two sources are seeded alike, one for the plain loop and one for the tested
 * function, and both the letters and the final states must agree, so that later draws carry on
 * from the same place. DrawLettersWith is run on each path the processor has, over lengths around
 * likely block sizes, and BuildSequence with callbacks that draw in the middle of a sequence.
 */
#include "engine/letter_draw.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/random_source.h"
#include "engine/sequence_generator.h"

namespace {

// Every position holds a different byte, both below and above 0x80, so that a letter taken
// from a wrong position cannot pass.
TPool DistinctPool() {
    TPool pool{};
    // Position 0 holds 1, position 63 holds 127, position 64 holds 129 and position 99 holds 199,
    // so no value wraps round and repeats.
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i] = static_cast<char>(2 * i + 1);
    return pool;
}

// The reference for the letter tests. It advances the caller's source by one draw per letter, so
// the caller reads the expected final state from that source afterwards.
std::string PlainLetters(const TPool& pool, TRandomSource& source, std::size_t count) {
    std::string letters(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        letters[i] = pool[source.Draw(100)];
    return letters;
}

// Starting states: the ends of the range and a few from a fixed generator.
std::vector<std::uint32_t> StartStates() {
    std::vector<std::uint32_t> states{0u, 1u, 0xFFFFFFFFu, 0x80000000u};
    // The C++ standard fixes the output of mt19937 for a given seed, so a failure reported from
    // one of these states can be repeated on another machine.
    std::mt19937 generator(6);
    for (int i = 0; i < 8; ++i)
        states.push_back(static_cast<std::uint32_t>(generator()));
    return states;
}

// The result goes into test names as well as skip messages, so it must keep to letters, digits and
// underscores and differ for each path.
const char* PathName(TDrawPath path) {
    switch (path) {
    case TDrawPath::Portable:
        return "Portable";
    case TDrawPath::Avx2:
        return "Avx2";
    case TDrawPath::Avx512:
        return "Avx512";
    }
    // Reached only by a value that is none of the enumerators above.
    return "Unknown";
}

struct TLengthCase {
    const char* Name;
    std::size_t Length;
};

void PrintTo(const TLengthCase& row, std::ostream* os) {
    *os << row.Name;
}

// Around 8, 16, 32 and 64 the lengths run one below, equal and one above. For blocks of 8, a
// length of 7 is all remainder, 8 leaves none and 9 leaves one letter; 4097 is 64 blocks of 64 and
// one letter more.
const TLengthCase kLengthCases[] = {
    {"nothing", 0},
    {"one_letter", 1},
    {"one_short_of_eight", 7},
    {"eight", 8},
    {"one_past_eight", 9},
    {"one_short_of_sixteen", 15},
    {"sixteen", 16},
    {"one_past_sixteen", 17},
    {"one_short_of_thirty_two", 31},
    {"thirty_two", 32},
    {"one_past_thirty_two", 33},
    {"one_short_of_sixty_four", 63},
    {"sixty_four", 64},
    {"one_past_sixty_four", 65},
    {"one_short_of_a_notification", 999},
    {"a_notification", 1000},
    {"one_past_a_notification", 1001},
    {"one_past_a_page", 4097},
};

// Each path meets each length, 3 * 18 = 54 tests, and a test that is not skipped goes through all
// 12 starting states.
class LetterDrawTest : public testing::TestWithParam<std::tuple<TDrawPath, TLengthCase>> {};

TEST_P(LetterDrawTest, gives_the_letters_and_the_state_of_one_draw_at_a_time) {
    const auto [path, row] = GetParam();
    const auto& available = AvailableDrawPaths();
    // The check has to come before the first call on the path, since running instructions the
    // processor lacks would end the whole test program.
    if (std::find(available.begin(), available.end(), path) == available.end())
        GTEST_SKIP() << "this processor has no " << PathName(path);
    const TPool pool = DistinctPool();
    for (const std::uint32_t start : StartStates()) {
        TRandomSource expectedSource;
        expectedSource.Seed(start);
        const std::string expected = PlainLetters(pool, expectedSource, row.Length);

        // Guard bytes on both sides catch a write outside the letters; the odd offset keeps
        // the letters off any alignment.
        constexpr std::size_t kGuard = 67;
        // For one letter the buffer has 1 + 2 * 67 = 135 bytes, and the letter belongs at index
        // 67.
        std::string buffer(row.Length + 2 * kGuard, '#');
        TRandomSource source;
        source.Seed(start);
        DrawLettersWith(path, pool, source, buffer.data() + kGuard, row.Length);

        EXPECT_EQ(buffer.substr(kGuard, row.Length), expected) << "from state " << start;
        // A path that draws whole blocks must still leave the state exactly Length draws on; for
        // length 0 that is the starting state.
        EXPECT_EQ(source.State(), expectedSource.State()) << "from state " << start;
        EXPECT_EQ(buffer.substr(0, kGuard), std::string(kGuard, '#')) << "from state " << start;
        // Takes everything after the letters, so a write just past the end shows up here.
        EXPECT_EQ(buffer.substr(kGuard + row.Length), std::string(kGuard, '#')) << "from state " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LetterDrawTest,
                         testing::Combine(testing::Values(TDrawPath::Portable, TDrawPath::Avx2, TDrawPath::Avx512),
                                          testing::ValuesIn(kLengthCases)),
                         [](const auto& info) {
                             // Joins both parameters, as in Avx2_one_past_eight, which keeps the
                             // names unique across the combinations.
                             return std::string(PathName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).Name;
                         });

// DrawLetters takes no path argument, so this covers whichever path it uses on the machine at
// hand.
TEST(DrawLettersTest, the_chosen_path_gives_the_letters_of_one_draw_at_a_time) {
    const TPool pool = DistinctPool();
    TRandomSource expectedSource;
    expectedSource.Seed(123456789);
    const std::string expected = PlainLetters(pool, expectedSource, 4097);
    std::string letters(4097, '#');
    TRandomSource source;
    source.Seed(123456789);
    DrawLetters(pool, source, letters.data(), letters.size());
    EXPECT_EQ(letters, expected);
    EXPECT_EQ(source.State(), expectedSource.State());
}

// A notification that draws on its own, as a nested run does.
struct TNotifyCase {
    const char* Name;
    std::uint32_t Length;
    // Zero checks that a notification by itself leaves the state alone; 13 moves the source by a
    // count that is no multiple of 8 or 16.
    std::uint32_t NestedDraws;
};

// GoogleTest finds this by argument-dependent lookup and shows the name of a failing case instead
// of its raw bytes.
void PrintTo(const TNotifyCase& row, std::ostream* os) {
    *os << row.Name;
}

const TNotifyCase kNotifyCases[] = {
    {"short_of_the_first_notification", 999, 1},
    {"exactly_one_notification", 1000, 1},
    {"two_notifications_and_a_rest", 2500, 1},
    {"notifications_that_draw_nothing", 3000, 0},
    {"notifications_that_draw_a_lane_and_a_half", 4097, 13},
};

class BuildSequenceNotifyTest : public testing::TestWithParam<TNotifyCase> {};

TEST_P(BuildSequenceNotifyTest, notifies_after_every_thousandth_letter_with_the_state_it_has_left) {
    const TNotifyCase& row = GetParam();
    const TPool pool = DistinctPool();
    for (const std::uint32_t start : StartStates()) {
        // The plain loop, and what its notifications see.
        TRandomSource plain;
        plain.Seed(start);
        std::string expected;
        std::vector<std::uint32_t> expectedSeen;
        for (std::uint32_t i = 1; i <= row.Length; ++i) {
            expected += pool[plain.Draw(100)];
            if (i % 1000 == 0) {
                // The state is noted ahead of the nested draws, just as the callback below notes
                // it, so the two lists line up entry by entry.
                expectedSeen.push_back(plain.State());
                for (std::uint32_t d = 0; d < row.NestedDraws; ++d)
                    plain.Draw(7);
            }
        }

        TRandomSource source;
        source.Seed(start);
        std::vector<std::uint32_t> seen;
        const std::string sequence = BuildSequence(pool, row.Length, source, [&] {
            // Noting the state first shows whether BuildSequence has brought the source up to date
            // before it calls out.
            seen.push_back(source.State());
            for (std::uint32_t d = 0; d < row.NestedDraws; ++d)
                source.Draw(7);
        });

        // The division drops the rest: 999 gives 0, 1000 gives 1 and 2500 gives 2.
        EXPECT_EQ(seen.size(), row.Length / 1000) << "from state " << start;
        EXPECT_EQ(seen, expectedSeen) << "from state " << start;
        EXPECT_EQ(sequence, expected) << "from state " << start;
        // Also covers the letters after the last notification, such as the 97 that follow letter
        // 4000 when the length is 4097.
        EXPECT_EQ(source.State(), plain.State()) << "from state " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, BuildSequenceNotifyTest, testing::ValuesIn(kNotifyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
