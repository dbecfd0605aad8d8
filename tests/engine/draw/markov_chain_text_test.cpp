/*
 * Checks the text form of Markov chains, for a single chain and for the chains of many records.
 * Chains are written, read back and written again, and both the chain and the text must come out
 * the same. The refused cases start from kOrderOneText, a text known to be good, and damage one
 * place in it, so that the damage is the reason for the refusal. Where the message matters, the
 * test catches EChainTextUnreadable and compares the whole message.
 */
#include "engine/draw/markov_chain_text.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// In "aacg", a is followed once by a and once by c, and c once by g. Nothing follows g, and t does
// not occur, so both of their rows repeat the row of no context: 2, 1 and 1 of 4 letters, or
// 2147483648, 1073741824 and 1073741824 steps.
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
    // Equal text on the second writing means that nothing in the form is lost by reading. The
    // refused cases hold the reader to the same single spelling, without leading zeros, signs or
    // double blanks.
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

// Several damaged rows still add up to 4294967296, so that a check of the sum alone would let them
// pass: in "c -1 1 4294967296 0" only the sign gives it away. 18446744073709551616 is 2^64, one
// more than 64 bits hold, and would turn into 0 in a reader that wraps. With "order 2" the five
// rows are too few, as 1 + 4 + 16 = 21 are due.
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
    // Replacing at npos would throw std::out_of_range, which says nothing about the reader.
    // Stopping here shows that the table no longer fits kOrderOneText.
    ASSERT_NE(at, std::string::npos);
    // The two parts may differ in length, and an empty By takes the whole part out, as for the
    // missing row.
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

// The chains of records, one text for all, read back into as many chains, one chain where
// records share one.
TEST(RecordChainsTextTest, ReadsBackEveryRecordsChain) {
    const auto first = std::make_shared<const TMarkovChain>(ChainOf(1, "aacg"));
    const auto second = std::make_shared<const TMarkovChain>(ChainOf(1, "ttgca"));
    // The same pointer stands twice in a row in the middle and again at the two ends, so the list
    // has both neighbours that share a chain and records apart that do.
    const std::vector<std::shared_ptr<const TMarkovChain>> chains = {first, second, second, first};
    const std::string text = RecordChainsText(chains);
    EXPECT_TRUE(text.starts_with("quilem record chains 1\nrecords 4\n" + kOrderOneText));
    EXPECT_TRUE(IsRecordChainsText(text));
    // A caller can tell the two forms apart by this, so the text of one chain must not pass for a
    // list of them.
    EXPECT_FALSE(IsRecordChainsText(kOrderOneText));
    const std::vector<std::shared_ptr<const TMarkovChain>> read = RecordChainsFromText(text);
    // An assert, since the loop below indexes four entries and would run past a shorter list.
    ASSERT_EQ(read.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(*read[i], *chains[i]) << i;
    // Compares the pointers, not the chains: the neighbouring records must share one object after
    // reading. The first and last records are held only to equal values, by the loop above.
    EXPECT_EQ(read[1], read[2]);
    EXPECT_EQ(RecordChainsText(read), text);
}

struct TRecordChainsCase {
    const char* Name;
    // A std::string, because the texts are joined from kOrderOneText when the program starts.
    std::string Text;
    std::string Error;
};

void PrintTo(const TRecordChainsCase& row, std::ostream* os) {
    *os << row.Name;
}

const TRecordChainsCase kRecordChainsCases[] = {
    {"one_chain_alone", kOrderOneText, "not the chains of records: it does not start with \"quilem record chains 1\""},
    {"no_count", "quilem record chains 1\n" + kOrderOneText,
     "not the chains of records: line 2 is not \"records\" and a number"},
    {"fewer_chains", "quilem record chains 1\nrecords 2\n" + kOrderOneText,
     "not the chains of records: 1 chains for its 2 records"},
    {"more_chains", "quilem record chains 1\nrecords 1\n" + kOrderOneText + kOrderOneText,
     "not the chains of records: more chains than its 1 records"},
    {"damaged_chain", "quilem record chains 1\nrecords 2\n" + kOrderOneText + kOrderOneText.substr(0, 40) + "\n",
     "not the chains of records: record 2's chain is not a Markov chain: line 3: not four numbers of steps"},
};

class RecordChainsTextRead : public testing::TestWithParam<TRecordChainsCase> {};

TEST_P(RecordChainsTextRead, RefusesWhatItCouldNotHaveWritten) {
    const TRecordChainsCase& c = GetParam();
    try {
        RecordChainsFromText(c.Text);
        ADD_FAILURE() << "read";
    } catch (const EChainTextUnreadable& error) {
        // The whole message is compared, so a text refused for another reason than its row intends
        // fails too.
        EXPECT_EQ(error.Message(), c.Error);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RecordChainsTextRead, testing::ValuesIn(kRecordChainsCases),
                         [](const testing::TestParamInfo<TRecordChainsCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
