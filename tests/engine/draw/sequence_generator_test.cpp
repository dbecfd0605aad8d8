/*
 * Checks BuildPool and BuildSequence from fixed starting states, by the letters they return and by
 * the state they leave in the random source. Known results from state 0 pin the pool, the state
 * after it and the letters that follow, while the other tests count letters or replay the draws
 * one at a time. Both functions advance the source they are given, so a pool and the sequence
 * after it share one source, and a comparison needs either a new Seed or a copy taken at the right
 * moment.
 */
#include "engine/draw/sequence_generator.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "draw_test_support.h"
#include "tests/support/record_support.h"

namespace {

// One value serves the DNA and the RNA pool, since the letter written for t has no part in the
// draws.
constexpr std::uint32_t kStateAfterPool = 3176944188u;
// The ten pieces join into one string of 100 letters in pool order, so a right letter in the wrong
// position fails too.
const std::string kPoolFromZero = "aatacgcacc"
                                  "agatactctc"
                                  "gtgcacgctc"
                                  "gatcttgtta"
                                  "aagagatgtg"
                                  "gaggtgtcgc"
                                  "atctcgtgca"
                                  "gtggaattct"
                                  "gaacctacct"
                                  "aaccggcatg";

std::string Text(const TPool& pool) {
    return std::string(pool.begin(), pool.end());
}

// The text is taken by value, so kPoolFromZero keeps its t's.
std::string WithU(std::string text) {
    std::replace(text.begin(), text.end(), 't', 'u');
    return text;
}

// The state 100 draws after `state`, whatever their bounds.
std::uint32_t HundredDrawsAfter(std::uint32_t state) {
    // A source of its own leaves the caller's where it stands.
    TRandomSource source;
    source.Seed(state);
    for (int i = 0; i < 100; ++i)
        source.Draw(1);
    return source.State();
}

} // namespace

TEST(BuildPool, FromStateZeroGivesTheKnownPoolAndState) {
    TRandomSource source;
    source.Seed(0);
    EXPECT_EQ(Text(BuildPool({25, 25, 25, 25}, false, source)), kPoolFromZero);
    EXPECT_EQ(source.State(), kStateAfterPool);

    // The first build has moved the source 100 draws on, so it has to be seeded again before the
    // RNA pool can be compared letter for letter.
    source.Seed(0);
    EXPECT_EQ(Text(BuildPool({25, 25, 25, 25}, true, source)), WithU(kPoolFromZero));
    EXPECT_EQ(source.State(), kStateAfterPool);
}

TEST(BuildSequence, FollowsThePoolFromStateZero) {
    TRandomSource source;
    source.Seed(0);
    // No second Seed follows the pool: the 20 letters come from the draws after its 100, so the
    // expected text depends on the pool's letters and on the state it leaves.
    const TPool pool = BuildPool({25, 25, 25, 25}, false, source);
    EXPECT_EQ(BuildSequence(pool, 20, source, [] {}), "acagatgttaagtaaacccc");
}

// A composition with the letter counts it must give. They are exact where the values sum to 100,
// because the draws then use up the whole area, and where a single letter can come up, as with
// {255, 0, 0, 0}.
struct TPoolCase {
    const char* Name;
    TComposition composition;
    bool rna;
    // How many of a, c, g and t (or u) the pool must hold; -1 where chance decides.
    int a, c, g, t;
};

class BuildPoolCounts : public testing::TestWithParam<TPoolCase> {};

TEST_P(BuildPoolCounts, TakesHundredDrawsAndKeepsWithinThePool) {
    const TPoolCase& row = GetParam();
    for (std::uint32_t seed : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        TRandomSource source;
        source.Seed(seed);
        const std::string pool = Text(BuildPool(row.composition, row.rna, source));
        EXPECT_EQ(source.State(), HundredDrawsAfter(seed)) << "seed " << seed;
        // A stray t in an RNA pool belongs to none of the four counts, so the sum below would fall
        // under 100.
        const char t = row.rna ? 'u' : 't';
        EXPECT_EQ(std::count(pool.begin(), pool.end(), 'a') + std::count(pool.begin(), pool.end(), 'c') +
                      std::count(pool.begin(), pool.end(), 'g') + std::count(pool.begin(), pool.end(), t),
                  100)
            << "seed " << seed << ": " << pool;
        const int expected[] = {row.a, row.c, row.g, row.t};
        const char letters[] = {'a', 'c', 'g', t};
        for (int i = 0; i < 4; ++i) {
            if (expected[i] >= 0) {
                EXPECT_EQ(std::count(pool.begin(), pool.end(), letters[i]), expected[i])
                    << "seed " << seed << " letter " << letters[i] << ": " << pool;
            }
        }
    }
}

// {100, 100, 0, 0} offers 200 letters for 100 draws, so the a's and c's vary with the seed while g
// and t stay at 0.
INSTANTIATE_TEST_SUITE_P(
    Compositions, BuildPoolCounts,
    testing::Values(TPoolCase{"even", {25, 25, 25, 25}, false, 25, 25, 25, 25},
                    TPoolCase{"skewed", {70, 10, 10, 10}, false, 70, 10, 10, 10},
                    TPoolCase{"all_a", {100, 0, 0, 0}, false, 100, 0, 0, 0},
                    TPoolCase{"all_t_as_rna", {0, 0, 0, 100}, true, 0, 0, 0, 100},
                    // Outside the limit, reachable only when fields change during a run.
                    TPoolCase{"sum_below_hundred_repeats_proportions", {10, 10, 10, 10}, false, -1, -1, -1, -1},
                    TPoolCase{"all_zero_gives_t", {0, 0, 0, 0}, false, 0, 0, 0, 100},
                    TPoolCase{"sum_above_hundred_draws_from_the_larger_area", {100, 100, 0, 0}, false, -1, -1, 0, 0},
                    TPoolCase{"value_above_hundred", {255, 0, 0, 0}, true, 100, 0, 0, 0},
                    TPoolCase{"value_above_hundred_with_others", {200, 0, 0, 55}, false, -1, 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BuildPool, SumBelowHundredStartsAgainFromTheComposition) {
    // 10 of each make 40 letters: two whole rounds of ten each, then twenty of a third round.
    TRandomSource source;
    source.Seed(7);
    const std::string pool = Text(BuildPool({10, 10, 10, 10}, false, source));
    for (char letter : {'a', 'c', 'g', 't'}) {
        // Positions 0 to 79 hold both whole rounds, which give 2 * 10 of each letter whatever the
        // seed.
        EXPECT_EQ(std::count(pool.begin(), pool.begin() + 80, letter), 20) << letter;
        // The third round stops halfway, so a letter can appear anywhere from 0 to 10 times and
        // only the upper bound is fixed.
        EXPECT_LE(std::count(pool.begin() + 80, pool.end(), letter), 10) << letter;
    }
}

// A notification that draws on its own, as a nested run does.
struct TNotifyCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    std::uint32_t Length;
    // Draws made inside each notification, on the same source that BuildSequence is using.
    std::uint32_t NestedDraws;
};

void PrintTo(const TNotifyCase& row, std::ostream* os) {
    *os << row.Name;
}

// The lengths give 0, 0, 1, 2, 3 and 4 notifications. At 1000 the notification comes after the
// last letter, and at 2500 another 500 letters follow the second one.
const TNotifyCase kNotifyCases[] = {
    {"nothing", 0, 1},
    {"short_of_the_first_notification", 999, 1},
    {"exactly_one_notification", 1000, 1},
    {"two_notifications_and_a_rest", 2500, 1},
    {"notifications_that_draw_nothing", 3000, 0},
    {"notifications_that_draw_a_lane_and_a_half", 4097, 13},
};

class BuildSequenceNotifyTest : public testing::TestWithParam<TNotifyCase> {};

TEST_P(BuildSequenceNotifyTest, NotifiesAfterEveryThousandthLetterWithTheStateItHasLeft) {
    const TNotifyCase& row = GetParam();
    const TPool pool = DistinctPool();
    for (const std::uint32_t start : StartStates()) {
        // The plain loop, and what its notifications see.
        TRandomSource plain;
        plain.Seed(start);
        std::string expected;
        std::vector<std::uint32_t> expectedSeen;
        // Counting from 1 puts the notification after its letter: at i = 1000 the thousandth
        // letter is already drawn.
        for (std::uint32_t i = 1; i <= row.Length; ++i) {
            expected += pool[plain.Draw(100)];
            if (i % 1000 == 0) {
                // Recorded before the nested draws, because the callback must find the source
                // exactly one draw per letter on, with nothing drawn ahead.
                expectedSeen.push_back(plain.State());
                for (std::uint32_t d = 0; d < row.NestedDraws; ++d)
                    plain.Draw(7);
            }
        }

        TRandomSource source;
        source.Seed(start);
        std::vector<std::uint32_t> seen;
        // The callback captures the very source BuildSequence draws from, so its own draws shift
        // all the letters after the notification. A BuildSequence that carried on from a state
        // saved before the call would give different letters.
        const std::string sequence = BuildSequence(pool, row.Length, source, [&] {
            seen.push_back(source.State());
            for (std::uint32_t d = 0; d < row.NestedDraws; ++d)
                source.Draw(7);
        });

        EXPECT_EQ(seen.size(), row.Length / 1000) << "from state " << start;
        EXPECT_EQ(seen, expectedSeen) << "from state " << start;
        EXPECT_EQ(sequence, expected) << "from state " << start;
        // With 4097 letters and 13 nested draws at each of 4 notifications, both sources end 4097
        // + 52 = 4149 draws after the start.
        EXPECT_EQ(source.State(), plain.State()) << "from state " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, BuildSequenceNotifyTest, testing::ValuesIn(kNotifyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(BuildSequence, LeavesTheStateOneDrawPerLetterOn) {
    TRandomSource source;
    source.Seed(5);
    const TPool pool = BuildPool({40, 30, 20, 10}, false, source);
    // The copy must be made after the pool and before the sequence, so that it starts at the state
    // of the first letter's draw.
    TRandomSource reference = source;
    const std::string sequence = BuildSequence(pool, 4097, source, [] {});
    for (char letter : sequence)
        ASSERT_EQ(letter, pool[reference.Draw(100)]);
    // The loop has moved the reference once per returned letter, so equal states show that the
    // empty notifications cost no draws.
    EXPECT_EQ(source.State(), reference.State());
}
