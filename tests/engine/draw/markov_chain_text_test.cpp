#include "engine/draw/markov_chain_text.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>

namespace {

TMarkovChain ChainOf(std::uint32_t order, std::string_view letters) {
    TKmerCounts counts(order);
    counts.Feed(letters);
    return TMarkovChain::FromCounts(counts);
}

// The text of ChainOf(1, "aacg").
const std::string kOrderOneText = "quilem markov chain 1\n"
                                  "order 1\n"
                                  "- 2147483648 1073741824 1073741824 0\n"
                                  "a 2147483648 2147483648 0 0\n"
                                  "c 0 0 4294967296 0\n"
                                  "g 2147483648 1073741824 1073741824 0\n"
                                  "t 2147483648 1073741824 1073741824 0\n";

TEST(MarkovChainTextTest, WritesEveryRowInOrder) {
    EXPECT_EQ(ChainText(ChainOf(1, "aacg")), kOrderOneText);
}

struct TRoundTripCase {
    const char* Name;
    std::uint32_t Order;
    const char* Letters;
};

void PrintTo(const TRoundTripCase& row, std::ostream* os) {
    *os << row.Name;
}

const TRoundTripCase kRoundTripCases[] = {
    {"order_zero", 0, "acgtgca"},
    {"order_one_with_unseen_contexts", 1, "aacg"},
    {"order_three_with_breaks", 3, "acgtttgacgatcgatcgggacgatgcannacgatcgauuuugc"},
    {"the_highest_order", kMaxMarkovOrder, "acgtacgtttgacgatcgat"},
};

class MarkovChainTextTest : public testing::TestWithParam<TRoundTripCase> {};

TEST_P(MarkovChainTextTest, ReadsBackTheSameChainAndText) {
    const TMarkovChain chain = ChainOf(GetParam().Order, GetParam().Letters);
    const std::string text = ChainText(chain);
    const TMarkovChain read = ChainFromText(text);
    EXPECT_EQ(read, chain);
    EXPECT_EQ(ChainText(read), text);
}

INSTANTIATE_TEST_SUITE_P(Chains, MarkovChainTextTest, testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The order-one text with one part replaced.
struct TRefusedCase {
    const char* Name;
    const char* Replaced;
    const char* By;
};

void PrintTo(const TRefusedCase& row, std::ostream* os) {
    *os << row.Name;
}

const TRefusedCase kRefusedCases[] = {
    {"another_first_line", "chain 1", "chain 2"},
    {"an_order_above_the_highest", "order 1", "order 9"},
    {"an_order_with_a_leading_zero", "order 1", "order 01"},
    {"an_order_that_is_no_number", "order 1", "order one"},
    {"an_order_that_the_rows_do_not_match", "order 1", "order 2"},
    {"a_row_missing", "c 0 0 4294967296 0\n", ""},
    {"rows_out_of_order", "a 2147483648 2147483648 0 0\nc 0 0 4294967296 0\n",
     "c 0 0 4294967296 0\na 2147483648 2147483648 0 0\n"},
    {"a_row_more", "t 2147483648 1073741824 1073741824 0\n",
     "t 2147483648 1073741824 1073741824 0\nt 2147483648 1073741824 1073741824 0\n"},
    {"a_blank_line_at_the_end", "t 2147483648 1073741824 1073741824 0\n", "t 2147483648 1073741824 1073741824 0\n\n"},
    {"no_line_end_at_the_end", "1073741824 0\n", "1073741824 0"},
    {"cr_lf_line_ends", "order 1\n", "order 1\r\n"},
    {"steps_that_add_up_to_less", "c 0 0 4294967296 0", "c 0 0 4294967295 0"},
    {"steps_that_add_up_to_more", "c 0 0 4294967296 0", "c 0 1 4294967296 0"},
    {"a_step_above_the_whole", "c 0 0 4294967296 0", "c 0 0 4294967297 0"},
    {"a_step_above_64_bits", "c 0 0 4294967296 0", "c 0 0 18446744073709551616 0"},
    {"a_step_with_a_leading_zero", "c 0 0 4294967296 0", "c 0 00 4294967296 0"},
    {"a_step_with_a_sign", "c 0 0 4294967296 0", "c +0 0 4294967296 0"},
    {"a_negative_step", "c 0 0 4294967296 0", "c -1 1 4294967296 0"},
    {"three_steps", "c 0 0 4294967296 0", "c 0 4294967296 0"},
    {"five_steps", "c 0 0 4294967296 0", "c 0 0 4294967296 0 0"},
    {"two_blanks_between_steps", "c 0 0 4294967296 0", "c 0  0 4294967296 0"},
    {"a_blank_at_the_end_of_a_row", "c 0 0 4294967296 0", "c 0 0 4294967296 0 "},
    {"an_upper_case_context", "c 0 0", "C 0 0"},
    {"u_for_t_in_a_context", "t 2147483648", "u 2147483648"},
    {"no_dash_for_no_context", "- 2147483648", "2147483648"},
};

class MarkovChainTextRefusedTest : public testing::TestWithParam<TRefusedCase> {};

TEST_P(MarkovChainTextRefusedTest, IsRefused) {
    std::string text = kOrderOneText;
    const std::size_t at = text.find(GetParam().Replaced);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(GetParam().Replaced).size(), GetParam().By);
    EXPECT_THROW(ChainFromText(text), EChainTextUnreadable);
}

INSTANTIATE_TEST_SUITE_P(Texts, MarkovChainTextRefusedTest, testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MarkovChainTextTest, TheMessageNamesTheLine) {
    try {
        ChainFromText("quilem markov chain 1\norder 0\n- 1 2 3 4\n");
        FAIL();
    } catch (const EChainTextUnreadable& error) {
        EXPECT_EQ(error.Message(), "not a Markov chain: line 3: the steps do not add up to 4294967296");
    }
}

TEST(MarkovChainTextTest, AnEmptyTextIsRefused) {
    EXPECT_THROW(ChainFromText(""), EChainTextUnreadable);
}

} // namespace
