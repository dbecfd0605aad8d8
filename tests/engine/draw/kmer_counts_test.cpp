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

// A long text of letters with bytes that break the context at the places a long feed is cut
// into parts (a quarter of it, and the order + 1 letters before each quarter), and elsewhere.
std::string LongText(std::size_t size, std::size_t breakBefore) {
    std::string text(size, 'a');
    std::uint32_t state = 99;
    for (char& letter : text) {
        state = state * 1664525u + 1013904223u;
        letter = "acgtACGU"[state >> 29];
    }
    for (std::size_t part = 1; part < 4; ++part)
        if (breakBefore != 0)
            text[part * (size / 4) - breakBefore] = part % 2 != 0 ? 'n' : '\n';
    for (std::size_t at = 1000; at < size; at += 7919)
        text[at] = 'n';
    return text;
}

struct TLongFeedCase {
    const char* Name;
    std::uint32_t Order;
    std::size_t Size;
    std::size_t BreakBefore; // letters before each quarter where a byte breaks the context; 0: none
    std::string_view Before; // fed first, in a piece of its own
};

void PrintTo(const TLongFeedCase& row, std::ostream* os) {
    *os << row.Name;
}

const TLongFeedCase kLongFeedCases[] = {
    {"order_zero", 0, 100003, 0, ""},
    {"order_two_no_break_at_the_quarters", 2, 65536, 0, ""},
    {"order_two_break_just_before_a_quarter", 2, 65536, 1, ""},
    {"order_two_break_as_far_before_a_quarter_as_the_words_reach", 2, 65536, 3, ""},
    {"order_five_break_a_letter_beyond_the_words", 5, 70001, 7, ""},
    {"the_highest_order_after_a_piece", kMaxMarkovOrder, 200000, 4, "acgtacg"},
    {"a_run_that_starts_in_the_piece_before", 3, 16384, 0, "ttg"},
};

class KmerLongFeedTest : public testing::TestWithParam<TLongFeedCase> {};

// The words of `length` letters in a row within `text`, by their codes, counted one by one: every
// one, or (`starts`) only those that open a run of letters.
std::vector<std::uint64_t> WordsOneByOne(std::string_view text, std::uint32_t length, bool starts) {
    std::vector<std::uint64_t> counts(std::size_t{1} << (2 * length), 0);
    std::size_t run = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        run = LetterCode(text[at]) == kNoLetter ? 0 : run + 1;
        if (run < length || (starts && run != length))
            continue;
        std::uint32_t code = 0;
        for (std::size_t i = at + 1 - length; i <= at; ++i)
            code = code * 4 + LetterCode(text[i]);
        ++counts[code];
    }
    return counts;
}

// A long feed, gathered and counted in parts side by side, counts what counting the words one by
// one counts, pieces before and after it joined.
TEST_P(KmerLongFeedTest, CountsEveryWordOnce) {
    const TLongFeedCase& row = GetParam();
    const std::string text = LongText(row.Size, row.BreakBefore);
    const std::string after = "gattaca";
    for (const std::size_t piece : {std::size_t{60}, row.Size}) {
        TKmerCounts counts(row.Order);
        counts.Feed(row.Before);
        for (std::size_t at = 0; at < text.size(); at += piece)
            counts.Feed(std::string_view(text).substr(at, piece));
        counts.Feed(after);
        const std::string whole = std::string(row.Before) + text + after;
        for (std::uint32_t length = 1; length <= row.Order + 1; ++length) {
            EXPECT_EQ(counts.Words(length), WordsOneByOne(whole, length, false)) << length << ", " << piece;
            if (length <= row.Order) {
                EXPECT_EQ(counts.RunStarts(length), WordsOneByOne(whole, length, true)) << length << ", " << piece;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, KmerLongFeedTest, testing::ValuesIn(kLongFeedCases),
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
