#include "engine/draw/markov_letters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/random/random_jump.h"
#include "engine/vocabulary.h"

namespace {

TMarkovChain ChainOf(std::uint32_t order, std::string_view letters) {
    TKmerCounts counts(order);
    counts.Feed(letters);
    return TMarkovChain::FromCounts(counts);
}

std::string Draw(const TMarkovChain& chain, std::uint32_t state, std::size_t count, bool rna = false) {
    TRandomSource source;
    source.Seed(state);
    TChainContext context;
    std::string letters(count, ' ');
    DrawChainLetters(chain, ChainLetters(rna), context, source, letters.data(), count);
    return letters;
}

const std::string kSomeLetters = "acgtttgacgatcgatcgggacgatgcannacgatcgauuuugcatgcatgcgcgcatatatggcca";

TEST(MarkovLettersTest, TheSameStateGivesTheSameLetters) {
    const TMarkovChain chain = ChainOf(2, kSomeLetters);
    EXPECT_EQ(Draw(chain, 12345, 5000), Draw(chain, 12345, 5000));
    EXPECT_NE(Draw(chain, 12345, 5000), Draw(chain, 12346, 5000));
}

// The letters of one state, pinned, so that every processor and build is held to them.
TEST(MarkovLettersTest, GivesTheLettersOfItsState) {
    EXPECT_EQ(Draw(ChainOf(2, kSomeLetters), 12345, 60),
              "catgcatatttgcgatgcggacgacgacgatatcgggatgcatcggatgcatcgccatgc");
}

TEST(MarkovLettersTest, RnaWritesU) {
    const TMarkovChain chain = ChainOf(1, kSomeLetters);
    std::string dna = Draw(chain, 777, 2000);
    const std::string rna = Draw(chain, 777, 2000, true);
    ASSERT_NE(dna.find('t'), std::string::npos);
    EXPECT_EQ(rna.find('t'), std::string::npos);
    for (char& letter : dna)
        if (letter == 't')
            letter = 'u';
    EXPECT_EQ(rna, dna);
}

TEST(MarkovLettersTest, FollowsAChainThatNeverForgets) {
    // After a: c, after c: g, after g: t, after t: a; the first letter is any of the four.
    const std::string letters = Draw(ChainOf(1, "acgtacgta"), 99, 40);
    const std::string cycle = "acgtacgt";
    EXPECT_EQ(letters, (cycle + cycle + cycle + cycle + cycle).substr(cycle.find(letters[0]), 40));
}

struct TDrawCase {
    const char* Name;
    std::uint32_t Order;
    std::vector<std::size_t> Pieces;
};

void PrintTo(const TDrawCase& row, std::ostream* os) {
    *os << row.Name;
}

const TDrawCase kDrawCases[] = {
    {"order_zero_in_one_piece", 0, {3000}},
    {"order_one_in_pieces", 1, {1, 999, 1000, 1000}},
    {"order_three_in_pieces_within_the_first_letters", 3, {1, 1, 2, 996, 2000}},
    {"the_highest_order_in_pieces", kMaxMarkovOrder, {5, 7, 0, 2988}},
};

class MarkovLettersTest : public testing::TestWithParam<TDrawCase> {};

// Pieces drawn in turn give the letters of one call, and each letter takes one draw.
TEST_P(MarkovLettersTest, PiecesJoinAndTakeOneDrawALetter) {
    const TDrawCase& row = GetParam();
    const TMarkovChain chain = ChainOf(row.Order, kSomeLetters);
    std::string whole;
    TRandomSource source;
    source.Seed(4242);
    TChainContext context;
    for (const std::size_t piece : row.Pieces) {
        std::string letters(piece, ' ');
        DrawChainLetters(chain, ChainLetters(false), context, source, letters.data(), piece);
        whole += letters;
    }
    EXPECT_EQ(whole, Draw(chain, 4242, whole.size()));
    EXPECT_EQ(source.State(), StateAfter(4242, ChainDrawsPerRecord(static_cast<std::uint32_t>(whole.size()))));
}

INSTANTIATE_TEST_SUITE_P(Pieces, MarkovLettersTest, testing::ValuesIn(kDrawCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The letters drawn one after the other from the chain's bounds, as the chain's contract reads:
// the state after each draw against the row of the letters before it, the first ones from the
// shorter contexts.
std::string OneByOne(const TMarkovChain& chain, const TChainLetters& bytes, std::uint32_t state, std::size_t count) {
    std::string letters(count, ' ');
    std::uint32_t code = 0;
    std::uint32_t known = 0;
    for (char& letter : letters) {
        state = state * TRandomSource::kMultiplier + TRandomSource::kIncrement;
        const auto& bounds = chain.Bounds(WordsShorterThan(known) + code);
        const std::uint32_t drawn =
            (state >= bounds[0] ? 1u : 0u) + (state >= bounds[1] ? 1u : 0u) + (state >= bounds[2] ? 1u : 0u);
        letter = bytes[drawn];
        known = std::min(known + 1, chain.Order());
        code = ((code << 2) | drawn) & ((std::uint32_t{1} << (2 * known)) - 1);
    }
    return letters;
}

// Runs of one letter: after a letter the same letter mostly follows, so that two draws from
// different contexts part for long stretches before they come together.
std::string StickyRuns() {
    std::string letters;
    for (const std::size_t run : {40u, 7u, 90u, 13u, 25u, 60u, 3u, 31u})
        for (const char letter : {'a', 'g', 'c', 't', 'g'})
            letters.append(run, letter);
    return letters;
}

struct TLongDrawCase {
    const char* Name;
    std::uint32_t Order;
    std::string Letters;
    std::size_t Count;
    TChainLetters Bytes = ChainLetters(false);
};

void PrintTo(const TLongDrawCase& row, std::ostream* os) {
    *os << row.Name;
}

const TLongDrawCase kLongDrawCases[] = {
    {"order_two_in_one_block", 2, kSomeLetters, 8 * 2048},
    {"order_two_a_letter_past_a_block", 2, kSomeLetters, 8 * 2048 + 1},
    {"order_two_a_letter_short_of_a_block", 2, kSomeLetters, 8 * 2048 - 1},
    {"order_five_in_blocks_and_a_rest", 5, kSomeLetters + StickyRuns(), 3 * 8 * 2048 + 777},
    {"the_highest_order_in_blocks", kMaxMarkovOrder, kSomeLetters + StickyRuns() + kSomeLetters, 5 * 8 * 2048 + 5},
    {"order_zero", 0, kSomeLetters, 40000},
    {"too_few_letters_for_stretches", 3, kSomeLetters, 500},
    {"sticky_runs_order_one", 1, StickyRuns(), 100000},
    {"sticky_runs_order_three", 3, StickyRuns(), 100000},
    {"a_chain_that_never_forgets", 1, "acgtacgta", 50000},
    {"a_chain_that_never_forgets_order_two", 2, "aacgtgacgtgacgtaacg", 50000},
    {"rna_in_capitals", 2, kSomeLetters, 30000, {'A', 'C', 'G', 'U'}},
    {"letters_written_alike", 2, kSomeLetters, 30000, {'n', 'n', 'a', 'n'}},
};

class MarkovLongDrawTest : public testing::TestWithParam<TLongDrawCase> {};

// A long draw, which takes its stretches side by side, gives the letters drawn one after the
// other, and the context and state after them, from every state.
TEST_P(MarkovLongDrawTest, GivesTheLettersDrawnOneAfterTheOther) {
    const TLongDrawCase& row = GetParam();
    const TMarkovChain chain = ChainOf(row.Order, row.Letters);
    // The state whose next draw is the highest, which meets a bound of 2^32 where a letter
    // never follows.
    const std::uint32_t beforeTheHighest = StateAfter(0xFFFFFFFFu, (std::uint64_t{1} << 32) - 1);
    for (const std::uint32_t state : {7u, 0x5EEDu, 0xFFFFFFFFu, beforeTheHighest}) {
        TRandomSource source;
        source.Seed(state);
        TChainContext context;
        std::string letters(row.Count, ' ');
        DrawChainLetters(chain, row.Bytes, context, source, letters.data(), letters.size());
        const std::string expected = OneByOne(chain, row.Bytes, state, row.Count);
        ASSERT_EQ(letters, expected) << state;
        EXPECT_EQ(source.State(), StateAfter(state, row.Count)) << state;
        EXPECT_EQ(context, ChainContextAt(chain, state, row.Count)) << state;
    }
}

INSTANTIATE_TEST_SUITE_P(Stretches, MarkovLongDrawTest, testing::ValuesIn(kLongDrawCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TRecordsCase {
    const char* Name;
    std::uint32_t Order;
    std::uint32_t Length;
    std::size_t Count;
};

void PrintTo(const TRecordsCase& row, std::ostream* os) {
    *os << row.Name;
}

const TRecordsCase kRecordsCases[] = {
    {"fewer_records_than_lanes", 2, 100, 7},
    {"short_records_in_lanes_and_a_rest", 2, 100, 8 * 3 + 5},
    {"records_shorter_than_the_order", 5, 3, 17},
    {"records_as_long_as_the_order", 3, 3, 16},
    {"the_highest_order", kMaxMarkovOrder, 150, 24},
    {"order_zero", 0, 64, 9},
    {"long_records", 1, 2047, 8},
    {"empty_records", 2, 0, 12},
};

class MarkovRecordsTest : public testing::TestWithParam<TRecordsCase> {};

// Records drawn side by side are the records drawn one after the other, each from no context,
// and leave the source after the last one.
TEST_P(MarkovRecordsTest, AreTheRecordsDrawnOneAfterTheOther) {
    const TRecordsCase& row = GetParam();
    const TMarkovChain chain = ChainOf(row.Order, kSomeLetters + StickyRuns());
    const TChainLetters bytes{'A', 'C', 'G', 'T'};
    for (const std::uint32_t state : {3u, 0xFFFFFFFFu}) {
        TRandomSource source;
        source.Seed(state);
        std::string records(row.Count * row.Length, ' ');
        DrawChainRecords(chain, bytes, source, row.Length, row.Count, records.data());
        std::string expected;
        for (std::size_t record = 0; record < row.Count; ++record)
            expected += OneByOne(chain, bytes, StateAfter(state, record * row.Length), row.Length);
        EXPECT_EQ(records, expected) << state;
        EXPECT_EQ(source.State(), StateAfter(state, row.Count * row.Length)) << state;
    }
}

INSTANTIATE_TEST_SUITE_P(Records, MarkovRecordsTest, testing::ValuesIn(kRecordsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A record drawn from the state that a jump over the record before it reaches is the record
// that follows it when both are drawn through.
TEST(MarkovLettersTest, AJumpOverARecordGivesTheNextRecord) {
    const TMarkovChain chain = ChainOf(3, kSomeLetters);
    constexpr std::uint32_t kLength = 777;
    const std::string both = Draw(chain, 31337, 2 * kLength);
    TRandomSource source;
    source.Seed(31337);
    TChainContext first;
    std::string record(kLength, ' ');
    DrawChainLetters(chain, ChainLetters(false), first, source, record.data(), kLength);
    TChainContext second;
    DrawChainLetters(chain, ChainLetters(false), second, source, record.data(), kLength);
    EXPECT_EQ(record, Draw(chain, StateAfter(31337, ChainDrawsPerRecord(kLength)), kLength));
    // The second record starts its own context, so it is not the letters drawn through.
    EXPECT_NE(record, both.substr(kLength));
}

struct TContextCase {
    const char* Name;
    std::uint32_t Order;
    const char* Letters;
    std::uint64_t Letter;
};

void PrintTo(const TContextCase& row, std::ostream* os) {
    *os << row.Name;
}

const TContextCase kContextCases[] = {
    {"the_first_letter", 2, "acgtttgacgatcgatcgg", 0},
    {"within_the_first_letters", 3, "acgtttgacgatcgatcgg", 2},
    {"just_past_the_first_letters", 3, "acgtttgacgatcgatcgg", 4},
    {"just_before_a_stretch_fits", 3, "acgtttgacgatcgatcgg", 66},
    {"where_a_stretch_just_fits", 3, "acgtttgacgatcgatcgg", 67},
    {"a_piece_further_on", 2, "acgtttgacgatcgatcggannncgtaat", 1000},
    {"far_into_a_long_record", 5, "acgtttgacgatcgatcggacgatcgatcgatgctagctagggatcgtagc", 1000000},
    {"order_zero_has_no_context", 0, "acgt", 5000},
    {"a_chain_that_never_forgets", 1, "acgtacgta", 100000},
    {"a_chain_that_never_forgets_near_the_start", 2, "acgtacgta", 300},
    {"the_highest_order", kMaxMarkovOrder, "acgtttgacgatcgatcggacgatcgatcgatgctagctagggatcgtagc", 200000},
};

class MarkovContextTest : public testing::TestWithParam<TContextCase> {};

TEST_P(MarkovContextTest, IsTheContextThatDrawingThroughLeaves) {
    const TContextCase& row = GetParam();
    const TMarkovChain chain = ChainOf(row.Order, row.Letters);
    for (const std::uint32_t state : {1u, 0xC0FFEEu, 0xFFFFFFFFu}) {
        TRandomSource source;
        source.Seed(state);
        TChainContext context;
        std::vector<char> letters(row.Letter);
        DrawChainLetters(chain, ChainLetters(false), context, source, letters.data(), letters.size());
        EXPECT_EQ(ChainContextAt(chain, state, row.Letter), context) << state;
    }
}

INSTANTIATE_TEST_SUITE_P(Letters, MarkovContextTest, testing::ValuesIn(kContextCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A small generator of its own for the fixture (splitmix64), so that the fixture owes nothing to
// the source under test.
class TFixtureSource {
public:
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_ = 20240917;
};

// An order-1 chain with CpG strongly depleted, as in a vertebrate genome: in thousandths, the
// shares of a, c, g and t after each letter.
constexpr std::array<std::array<std::uint32_t, 4>, 4> kFixtureShares = {{
    {300, 200, 280, 220},
    {350, 300, 50, 300},
    {250, 250, 300, 200},
    {180, 220, 300, 300},
}};

std::string FixtureLetters(std::size_t count) {
    TFixtureSource source;
    std::string letters(count, ' ');
    std::uint32_t previous = 0;
    for (char& letter : letters) {
        std::uint32_t pick = static_cast<std::uint32_t>(source.Next() % 1000);
        std::uint32_t next = 0;
        while (pick >= kFixtureShares[previous][next])
            pick -= kFixtureShares[previous][next++];
        letter = "acgt"[next];
        previous = next;
    }
    return letters;
}

struct TPairShares {
    std::array<double, 16> Pairs{};
    double CgObservedOverExpected = 0;
};

TPairShares PairSharesOf(std::string_view letters) {
    std::array<std::uint64_t, 16> pairs{};
    std::array<std::uint64_t, 4> singles{};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        ++singles[LetterCode(letters[i])];
        if (i + 1 < letters.size())
            ++pairs[std::size_t{LetterCode(letters[i])} * 4 + LetterCode(letters[i + 1])];
    }
    TPairShares shares;
    for (std::size_t pair = 0; pair < 16; ++pair)
        shares.Pairs[pair] = static_cast<double>(pairs[pair]) / static_cast<double>(letters.size() - 1);
    shares.CgObservedOverExpected = static_cast<double>(pairs[1 * 4 + 2]) * static_cast<double>(letters.size()) /
                                    (static_cast<double>(singles[1]) * static_cast<double>(singles[2]));
    return shares;
}

// The letters drawn: 10^7 put a pair's share within about 10^-4 of the chain's; the
// sanitizer's build, ten times slower, draws 2 * 10^6, within about 2 * 10^-4, still a tenth of
// what the test allows.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kDrawnLetters = 2000000;
#else
constexpr std::size_t kDrawnLetters = 10000000;
#endif

// The pairs of a long draw from the chain counted in a file are the file's, CpG depletion and all.
TEST(MarkovLettersTest, LongDrawsHaveTheFilesPairShares) {
    const std::string fixture = FixtureLetters(1000000);
    TKmerCounts counts(1);
    for (std::size_t at = 0; at < fixture.size(); at += 4096)
        counts.Feed(std::string_view(fixture).substr(at, 4096));
    const TMarkovChain chain = TMarkovChain::FromCounts(counts);

    const std::string drawn = Draw(chain, 0x5EED, kDrawnLetters);
    const TPairShares expected = PairSharesOf(fixture);
    const TPairShares actual = PairSharesOf(drawn);
    for (std::size_t pair = 0; pair < 16; ++pair)
        EXPECT_NEAR(actual.Pairs[pair], expected.Pairs[pair], 0.002) << "acgt"[pair / 4] << "acgt"[pair % 4];
    EXPECT_LT(expected.CgObservedOverExpected, 0.3); // the fixture is depleted
    EXPECT_NEAR(actual.CgObservedOverExpected, expected.CgObservedOverExpected, 0.02);
}

} // namespace
