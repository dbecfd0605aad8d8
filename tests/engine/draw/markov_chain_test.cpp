/*
 * Checks how counted letters become a chain whose rows share out kChainSteps steps among a, c, g
 * and t. ChainOf feeds a text to the counts and builds the chain, and CodeOf turns a context into
 * the number that, with its length, finds a row. The tables cover rounding, the fall back to
 * shorter contexts and counts with nothing in them. The closing tests build chains from rows
 * directly, both good and refused ones.
 */
#include "engine/draw/markov_chain.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// The steps of a row add up to 2^32, one more than 32 bits can hold, so these shares are 64 bits
// wide.
constexpr std::uint64_t kHalf = kChainSteps / 2;
constexpr std::uint64_t kQuarter = kChainSteps / 4;

TMarkovChain ChainOf(std::uint32_t order, std::string_view letters) {
    TKmerCounts counts(order);
    counts.Feed(letters);
    return TMarkovChain::FromCounts(counts);
}

// Reads the context as a number in base 4, with the first letter as the highest digit: "ga" is 2 *
// 4 + 0 = 8. An empty context gives 0, as do "a" and "aa", so a code means nothing without its
// length.
std::uint32_t CodeOf(std::string_view context) {
    std::uint32_t code = 0;
    for (const char letter : context)
        code = code * 4 + LetterCode(letter);
    return code;
}

struct TRowCase {
    const char* Name;
    std::uint32_t Order;
    const char* Letters;
    const char* Context; // its length picks the row
    TChainRow Expected;
};

void PrintTo(const TRowCase& row, std::ostream* os) {
    *os << row.Name;
}

// A step count is the difference between two rounded bounds, and is not rounded itself. In
// "acagat", a is followed once each by c, g and t, so the bounds are 0, 1431655765 and 2863311530,
// and t takes the 1431655766 steps left up to 2^32. A context with no letter after it drops its
// first letter until one is found: "ga" is not in "aacaagt", so the row of "a" answers, with 2, 1
// and 1 of 4.
const TRowCase kRowCases[] = {
    {"no_context_holds_the_letter_shares", 0, "aacg", "", {kHalf, kQuarter, kQuarter, 0}},
    {"a_context_holds_the_shares_of_the_letter_after_it", 1, "acagat", "a", {0, 1431655765, 1431655765, 1431655766}},
    {"shares_round_down_at_each_bound", 0, "acg", "", {1431655765, 1431655765, 1431655766, 0}},
    {"a_letter_always_following_takes_every_step", 1, "acacac", "a", {0, kChainSteps, 0, 0}},
    {"the_last_letter_taking_every_step", 1, "gtgtgt", "g", {0, 0, 0, kChainSteps}},
    {"a_context_never_seen_falls_back_to_the_letter_shares", 1, "acac", "g", {kHalf, kHalf, 0, 0}},
    {"a_context_seen_only_at_the_end_falls_back", 1, "acag", "g", {kHalf, kQuarter, kQuarter, 0}},
    {"a_long_context_never_seen_falls_back_one_letter", 2, "aacaagt", "ga", {kHalf, kQuarter, kQuarter, 0}},
    // 4, 1 and 1 of 6: the bounds 2863311530.67 and 3579139413.33 rounded down.
    {"a_long_context_falls_back_as_far_as_it_must", 2, "aacaag", "tt", {2863311530, 715827883, 715827883, 0}},
    // 3, 1, 2 and 1 of 7: the bounds 1840700269.71, 2454267026.29 and 3681400539.43 rounded down.
    {"sevenths_round_down_at_each_bound", 0, "aaacggt", "", {1840700269, 613566757, 1227133513, 613566757}},
    {"the_first_letter_of_a_record_takes_the_letter_shares", 2, "acgt", "", {kQuarter, kQuarter, kQuarter, kQuarter}},
    {"the_second_letter_takes_the_pairs", 2, "acgtac", "a", {0, kChainSteps, 0, 0}},
    {"u_is_counted_as_t", 1, "aUaU", "a", {0, 0, 0, kChainSteps}},
};

class MarkovChainTest : public testing::TestWithParam<TRowCase> {};

TEST_P(MarkovChainTest, HoldsTheCountedShares) {
    const TRowCase& row = GetParam();
    const std::string_view context = row.Context;
    // The row is held by value because the chain is a temporary that is gone after this statement.
    const TChainRow actual =
        ChainOf(row.Order, row.Letters).Row(static_cast<std::uint32_t>(context.size()), CodeOf(context));
    EXPECT_EQ(actual, row.Expected);
    EXPECT_EQ(actual[0] + actual[1] + actual[2] + actual[3], kChainSteps);
}

INSTANTIATE_TEST_SUITE_P(Rules, MarkovChainTest, testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TEmptyCase {
    const char* Name;
    std::uint32_t Order;
    const char* Letters;
};

void PrintTo(const TEmptyCase& row, std::ostream* os) {
    *os << row.Name;
}

// Even the row of no context needs a counted letter, so there is nothing left to fall back to
// here.
const TEmptyCase kEmptyCases[] = {
    {"nothing_counted", 0, ""},
    {"nothing_counted_at_a_high_order", 3, ""},
    {"only_other_letters", 2, "nnnn-xx"},
};

class MarkovChainEmptyTest : public testing::TestWithParam<TEmptyCase> {};

TEST_P(MarkovChainEmptyTest, IsRefused) {
    EXPECT_THROW(ChainOf(GetParam().Order, GetParam().Letters), EEmptyCounts);
}

INSTANTIATE_TEST_SUITE_P(Counts, MarkovChainEmptyTest, testing::ValuesIn(kEmptyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MarkovChainTest, RowsMakeTheSameChain) {
    const TMarkovChain chain = ChainOf(3, "acgtttgacgatcgatcgggacgatgcannacgatcga");
    EXPECT_EQ(TMarkovChain::FromRows(3, chain.Rows()), chain);
    // One row for each context of up to three letters: 1 + 4 + 16 + 64 = 85.
    EXPECT_EQ(chain.Rows().size(), ChainRows(3));
}

} // namespace

// Rows that do not make a chain are refused in every build.
TEST(MarkovChainTest, RowsThatMakeNoChainAreRefused) {
    const TChainRow even{kChainSteps / 4, kChainSteps / 4, kChainSteps / 4, kChainSteps / 4};
    // Order 1 needs five rows, one for no context and one for each letter, and gets one.
    EXPECT_THROW(TMarkovChain::FromRows(1, {even}), std::logic_error);
    // The number of rows is right for order 0, but the steps add up to 10 and not to kChainSteps.
    EXPECT_THROW(TMarkovChain::FromRows(0, {TChainRow{1, 2, 3, 4}}), std::logic_error);
    EXPECT_NO_THROW(TMarkovChain::FromRows(0, {even}));
}
