#include "engine/draw/kmer_counts.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The counts that a list of words gives, each word as often as it stands in the list.
std::vector<std::uint64_t> CountsOf(std::uint32_t length, const std::vector<std::string_view>& words) {
    std::vector<std::uint64_t> counts(std::size_t{1} << (2 * length), 0);
    for (const std::string_view word : words) {
        std::uint32_t code = 0;
        for (const char letter : word)
            code = code * 4 + LetterCode(letter);
        ++counts[code];
    }
    return counts;
}

struct TCountCase {
    const char* Name;
    std::uint32_t Order;
    // The pieces fed in turn; "|" ends the record instead.
    std::vector<std::string_view> Pieces;
    std::uint32_t Length;
    // Words() of that length, or RunStarts() when Starts is set.
    bool Starts;
    std::vector<std::string_view> Expected;
};

void PrintTo(const TCountCase& row, std::ostream* os) {
    *os << row.Name;
}

const TCountCase kCountCases[] = {
    {"every_letter_counts_at_order_zero", 0, {"acgta"}, 1, false, {"a", "c", "g", "t", "a"}},
    {"pairs_overlap", 1, {"aaca"}, 2, false, {"aa", "ac", "ca"}},
    {"u_counts_as_t", 1, {"augu"}, 2, false, {"at", "tg", "gt"}},
    {"upper_case_counts_as_lower", 1, {"AcGU"}, 2, false, {"ac", "cg", "gt"}},
    {"n_breaks_the_context", 1, {"acnga"}, 2, false, {"ac", "ga"}},
    {"a_line_end_breaks_the_context", 1, {"ac\nga"}, 2, false, {"ac", "ga"}},
    {"a_gap_breaks_the_context", 2, {"acg-tac"}, 3, false, {"acg", "tac"}},
    {"the_letters_after_a_break_still_count_alone", 2, {"acnga"}, 1, false, {"a", "c", "g", "a"}},
    {"pieces_of_a_record_join", 1, {"ac", "ga"}, 2, false, {"ac", "cg", "ga"}},
    {"an_empty_piece_joins_too", 1, {"ac", "", "ga"}, 2, false, {"ac", "cg", "ga"}},
    {"a_record_end_breaks_the_context", 1, {"ac", "|", "ga"}, 2, false, {"ac", "ga"}},
    {"shorter_words_count_within_the_run", 3, {"acgt"}, 2, false, {"ac", "cg", "gt"}},
    {"a_run_shorter_than_the_longest_word", 3, {"ac", "|", "acgt"}, 2, false, {"ac", "ac", "cg", "gt"}},
    {"a_run_shorter_than_the_longest_word_counts_its_letters", 3, {"ac"}, 1, false, {"a", "c"}},
    {"record_starts", 2, {"acg", "|", "ag", "|", "t"}, 1, true, {"a", "a", "t"}},
    {"record_starts_of_two_letters", 2, {"acg", "|", "ag", "|", "t"}, 2, true, {"ac", "ag"}},
    {"a_break_starts_a_run", 1, {"acntg"}, 1, true, {"a", "t"}},
    {"nothing_fed_counts_nothing", 2, {}, 3, false, {}},
    {"only_other_bytes_count_nothing", 1, {"nnxx\r\n"}, 1, false, {}},
};

class KmerCountsTest : public testing::TestWithParam<TCountCase> {};

TEST_P(KmerCountsTest, CountsTheWordsWithinRuns) {
    const TCountCase& row = GetParam();
    TKmerCounts counts(row.Order);
    for (const std::string_view piece : row.Pieces) {
        if (piece == "|")
            counts.EndRecord();
        else
            counts.Feed(piece);
    }
    const std::vector<std::uint64_t> actual = row.Starts ? counts.RunStarts(row.Length) : counts.Words(row.Length);
    EXPECT_EQ(actual, CountsOf(row.Length, row.Expected));
}

INSTANTIATE_TEST_SUITE_P(Rules, KmerCountsTest, testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(KmerCountsTest, AnOrderAboveTheHighestIsRefused) {
    EXPECT_THROW(TKmerCounts{kMaxMarkovOrder + 1}, EMarkovOrderRefused);
    EXPECT_EQ(TKmerCounts{kMaxMarkovOrder}.Order(), kMaxMarkovOrder);
}

// Every shorter count is what counting that length alone gives.
TEST(KmerCountsTest, ShorterWordsAreThoseOfALowerOrder) {
    const std::string letters = "acgtnnaccgguuaacgtgcatgcaxtgacgatcgatgc";
    TKmerCounts high(4);
    high.Feed(letters);
    for (std::uint32_t length = 1; length <= 4; ++length) {
        TKmerCounts low(length - 1);
        low.Feed(letters);
        EXPECT_EQ(high.Words(length), low.Words(length)) << length;
    }
}

} // namespace
