#include "engine/draw/klet_shuffle.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string ShuffleOf(std::string_view letters, TShuffleRules rules, std::uint32_t state) {
    const TKletShuffler shuffler(letters, rules);
    TShuffleWork work;
    std::string out(letters.size(), '\0');
    shuffler.Shuffle(state, out.data(), work);
    return out;
}

// The count of every word of k letters, case folded.
std::map<std::string, std::uint32_t> WordCounts(std::string_view letters, std::uint32_t k) {
    std::map<std::string, std::uint32_t> counts;
    std::string folded(letters);
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t i = 0; i + k <= folded.size(); ++i)
        ++counts[folded.substr(i, k)];
    return counts;
}

// Every sequence with the words of k letters of `letters` and its first k - 1 letters, found by
// extending the first letters one letter at a time while a word is left to use.
std::set<std::string> EverySequenceLike(const std::string& letters, std::uint32_t k) {
    std::map<std::string, std::uint32_t> left = WordCounts(letters, k);
    std::set<std::string> found;
    std::string current = letters.substr(0, k - 1);
    auto extend = [&](auto& self) -> void {
        if (current.size() == letters.size()) {
            found.insert(current);
            return;
        }
        for (char c : std::string("acgtu")) {
            const std::string word = current.substr(current.size() - (k - 1)) + c;
            auto it = left.find(word);
            if (it == left.end() || it->second == 0)
                continue;
            --it->second;
            current.push_back(c);
            self(self);
            current.pop_back();
            ++it->second;
        }
    };
    extend(extend);
    return found;
}

struct TUniformCase {
    const char* Name;
    std::uint32_t K;
    const char* Letters;
    std::uint32_t Sequences; // found by enumeration; checked too
};

void PrintTo(const TUniformCase& row, std::ostream* os) {
    *os << row.Name;
}

const TUniformCase kUniformCases[] = {
    {"letters_with_repeats", 1, "aacgtt", 180},
    {"dinucleotides", 2, "acgtacgatcgaacgta", 300},
    {"dinucleotides_of_rna", 2, "acgtugcaacgugtacg", 216},
    {"dinucleotides_from_a_cycle", 2, "gattacagattacag", 0},
    {"trinucleotides", 3, "aacaacaagaagaacaaacaagaac", 280},
    {"trinucleotides_of_two_letters_each", 3, "acgacgtcgacgacgtcgacgaacgac", 126},
};

class KletShuffleUniform : public testing::TestWithParam<TUniformCase> {};

// Every sequence with the same words and first letters comes out as often as the others: the
// counts of 200,000 shuffles against the uniform law by a chi-square test at p = 0.0001, and
// no other sequence. The states are fixed, so the test gives the same figure on every run.
TEST_P(KletShuffleUniform, EverySequenceWithTheSameWordsIsAsLikely) {
    const TUniformCase& row = GetParam();
    const std::set<std::string> every = EverySequenceLike(row.Letters, row.K);
    if (row.Sequences != 0) {
        ASSERT_EQ(every.size(), row.Sequences);
    }
    ASSERT_GT(every.size(), 5u);
    const TKletShuffler shuffler(row.Letters, {row.K, 0});
    TShuffleWork work;
    std::map<std::string, std::uint64_t> seen;
    const std::uint64_t shuffles = 200000;
    std::string out(std::string_view(row.Letters).size(), '\0');
    for (std::uint64_t i = 0; i < shuffles; ++i) {
        shuffler.Shuffle(ShuffleStreamState(20261218u, 7, i), out.data(), work);
        ASSERT_TRUE(every.count(out)) << out;
        ++seen[out];
    }
    EXPECT_EQ(seen.size(), every.size());
    const double expected = static_cast<double>(shuffles) / static_cast<double>(every.size());
    double chiSquare = 0;
    for (const std::string& sequence : every) {
        const double d = static_cast<double>(seen[sequence]) - expected;
        chiSquare += d * d / expected;
    }
    // Wilson and Hilferty's cube root: the chi-square quantile of `df` degrees at z = 3.719.
    const double df = static_cast<double>(every.size() - 1);
    const double bound = df * std::pow(1 - 2 / (9 * df) + 3.719 * std::sqrt(2 / (9 * df)), 3);
    std::printf("chi-square %s: %.1f on %.0f degrees of freedom (bound %.1f)\n", row.Name, chiSquare, df, bound);
    EXPECT_LT(chiSquare, bound);
}

INSTANTIATE_TEST_SUITE_P(Rows, KletShuffleUniform, testing::ValuesIn(kUniformCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TRuleCase {
    const char* Name;
    std::uint32_t K;
    std::uint64_t Window;
    const char* Letters;
    const char* Kept; // each byte: '.' a letter that may move, 'x' a byte that must stay
};

void PrintTo(const TRuleCase& row, std::ostream* os) {
    *os << row.Name;
}

const TRuleCase kRuleCases[] = {
    {"n_run_keeps_its_place", 2, 0, "acgtacgttgcaNNNNNacgtgcatgca", "............xxxxx..........."},
    {"iupac_codes_keep_their_places", 2, 0, "acgtRacgtYacgtgcaSWacgt", "....x....x........xx...."},
    {"gap_and_star_keep_their_places", 1, 0, "acgt-acgt*acgt", "....x....x...."},
    {"soft_mask_keeps_its_coordinates", 2, 0, "ACGTACGTacgtacgtACGTGCATgcatgcat", ""},
    {"rna_keeps_u", 2, 0, "acguacguuugcaacguugcaugc", ""},
    {"record_shorter_than_k", 5, 0, "acgt", "xxxx"},
    {"record_as_long_as_k", 4, 0, "acgt", "xxxx"},
    {"empty_record", 2, 0, "", ""},
    {"only_kept_bytes", 2, 0, "NNNNNNNN", "xxxxxxxx"},
    {"one_possible_shuffle", 2, 0, "aaaaaaaaaa", "xxxxxxxxxx"},
    {"one_path_through_distinct_words", 3, 0, "acgttgca", "xxxxxxxx"},
    {"windows_of_ten", 2, 10, "aacgtacgttggcatgcatgacgtacgatcgtagctag", ""},
    {"window_cut_and_n_run", 2, 6, "acgtacNNgtacgtacgtaaccggtt", "......xx.................."},
    {"window_of_one_keeps_everything", 1, 1, "acgtacgt", "xxxxxxxx"},
    {"k_ten", 10, 0, "acgtacgtacgtacgtacgtacgtacgtaacgtacgtacgtacgtacgtacgtacgtacgt", ""},
    {"k_sixteen", 16, 0, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaacaaaaaaaaaaaaaaaaaa", ""},
};

class KletShuffleRules : public testing::TestWithParam<TRuleCase> {};

// In every shuffle: the same length; the bytes that must stay, stayed; each position's case as
// it was; and each piece between kept bytes and window cuts keeps its words of K letters.
TEST_P(KletShuffleRules, KeepsWhatItPromises) {
    const TRuleCase& row = GetParam();
    const std::string letters = row.Letters;
    const std::string kept = row.Kept;
    auto isLetter = [](char c) { return std::string_view("acgtuACGTU").find(c) != std::string_view::npos; };
    for (std::uint32_t shuffle = 0; shuffle < 50; ++shuffle) {
        const std::string out = ShuffleOf(letters, {row.K, row.Window}, ShuffleStreamState(1, 2, shuffle));
        ASSERT_EQ(out.size(), letters.size());
        std::size_t start = 0;
        for (std::size_t i = 0; i <= letters.size(); ++i) {
            const bool cut = row.Window != 0 && i % row.Window == 0;
            if (i == letters.size() || !isLetter(letters[i]) || cut) {
                EXPECT_EQ(WordCounts(out.substr(start, i - start), row.K),
                          WordCounts(letters.substr(start, i - start), row.K))
                    << out;
                start = i + (i < letters.size() && !isLetter(letters[i]) ? 1 : 0);
            }
            if (i == letters.size())
                break;
            EXPECT_EQ(std::islower(static_cast<unsigned char>(out[i])) != 0,
                      std::islower(static_cast<unsigned char>(letters[i])) != 0)
                << i;
            if (!isLetter(letters[i]) || (i < kept.size() && kept[i] == 'x')) {
                EXPECT_EQ(out[i], letters[i]) << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KletShuffleRules, testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

std::string RandomLetters(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::string letters(size, 'a');
    // Mostly letters in runs of either case, an n now and then.
    for (char& c : letters) {
        const std::uint32_t draw = generator() % 4096;
        c = draw < 4 ? 'n' : "acgtACGT"[(draw & 3) + (draw < 2048 ? 0 : 4)];
    }
    return letters;
}

// Every K from 1 to the highest, on a long mixed record: the words of K letters are kept, and
// the shuffle moves letters (a shuffle that hands its input back would pass the counts).
TEST(KletShuffle, KeepsTheWordsOfEveryKAndMovesLetters) {
    const std::string letters = RandomLetters(20000, 3);
    for (std::uint32_t k = 1; k <= kMaxShuffleK; ++k) {
        const std::string out = ShuffleOf(letters, {k, 0}, ShuffleStreamState(5, 0, k));
        std::size_t start = 0;
        for (std::size_t i = 0; i <= letters.size(); ++i)
            if (i == letters.size() || letters[i] == 'n') {
                ASSERT_TRUE(WordCounts(out.substr(start, i - start), k) ==
                            WordCounts(letters.substr(start, i - start), k))
                    << "k " << k << " at " << start;
                start = i + 1;
            }
        if (k <= 10) {
            EXPECT_TRUE(out != letters) << "k " << k;
        }
    }
}

TEST(KletShuffle, RefusesAWordLengthOutOfRange) {
    EXPECT_THROW(TKletShuffler("acgt", {0, 0}), EShuffleKRefused);
    EXPECT_THROW(TKletShuffler("acgt", {kMaxShuffleK + 1, 0}), EShuffleKRefused);
    EXPECT_NO_THROW(TKletShuffler("acgt", {kMaxShuffleK, 0}));
}

// The shuffles of one state, pinned, so that every processor and build is held to them.
TEST(KletShuffle, GivesTheShuffleOfItsState) {
    const std::string letters = "acgtacgatcgaacgtaNNacgtTTGCAacgatcgatcagcatgcaugc";
    EXPECT_EQ(ShuffleOf(letters, {2, 0}, 12345), "acgtaacgtcgacgataNNagttTGAATcatcacgaugcgcatgcgcac");
    EXPECT_EQ(ShuffleOf(letters, {1, 0}, 12345), "caaggccaattactgagNNttgtAAGCAgcccatatcgtgaggcacauc");
    EXPECT_EQ(ShuffleOf(letters, {3, 20}, 12345), "acgatcgtacgaacgtaNNacgaTCAACgatcgtttgcagcaugcatgc");
}

struct TSeveralCase {
    const char* Name;
    const char* Letters;
    TShuffleRules Rules;
    std::uint32_t Count;
};

void PrintTo(const TSeveralCase& row, std::ostream* os) {
    *os << row.Name;
}

// Shuffles made side by side give each the bytes it has alone: pieces cut by kept bytes and
// windows, a piece too short for a graph, k = 1, and more shuffles than lanes at once.
const TSeveralCase kSeveralCases[] = {
    {"pieces_and_kept_bytes", "acgtacgatcgaacgtaNNacgtTTGCAacgatcgatcagcatgcaugc", {2, 0}, 4},
    {"windows_and_k3", "acgtacgatcgaacgtaNNacgtTTGCAacgatcgatcagcatgcaugc", {3, 7}, 3},
    {"k1", "acgtacgatcgaacgtaNNacgtTTGCAacgatcgatcagcatgcaugc", {1, 0}, 2},
    {"short_piece_and_more_than_lanes", "acNacgttgcaagtcNgtacgtacgatcgtagctagctagcaaaccgt", {4, 0}, 9},
};

class KletShuffleSeveral : public testing::TestWithParam<TSeveralCase> {};

TEST_P(KletShuffleSeveral, GivesEachShuffleTheBytesOfItsOwnState) {
    const TSeveralCase& row = GetParam();
    const std::string letters = row.Letters;
    const TKletShuffler shuffler(letters, row.Rules);
    std::vector<std::uint32_t> states;
    std::vector<std::string> made(row.Count, std::string(letters.size(), '\0'));
    std::vector<char*> outs;
    for (std::uint32_t i = 0; i < row.Count; ++i) {
        states.push_back(ShuffleStreamState(99, 1, i));
        outs.push_back(made[i].data());
    }
    std::vector<TShuffleWork> works(row.Count);
    shuffler.ShuffleSeveral(states.data(), outs.data(), row.Count, works.data());
    for (std::uint32_t i = 0; i < row.Count; ++i)
        EXPECT_EQ(made[i], ShuffleOf(letters, row.Rules, states[i])) << "shuffle " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, KletShuffleSeveral, testing::ValuesIn(kSeveralCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TRecordsCase {
    const char* Name;
    std::vector<std::string> Records;
    TShuffleRules Rules;
};

void PrintTo(const TRecordsCase& row, std::ostream* os) {
    *os << row.Name;
}

// Shuffles of different records made side by side give each record the bytes it has alone:
// records of plain letters of different lengths, ones cut into pieces (which go alone) among
// them, k = 1, a record too short for a graph, and more records than lanes.
const TRecordsCase kRecordsCases[] = {
    {"plain_of_different_lengths",
     {"acgtacgatcgaacgtaacgtTTGCAacgatcgatcagcatgcaugc", "ggcattacgatcga", "tttgcaacgtgacgtagtgatgc", "acgtac"},
     {2, 0}},
    {"kept_bytes_among_plain", {"acgtacgatcgaacgta", "acgtNNacgatcgatcagc", "ttgcaacgtgcatgca"}, {2, 0}},
    {"windows_and_k3", {"acgtacgatcgaacgtaacgtTTGCAacgatcg", "gatcagcatgcaugcaacgt"}, {3, 7}},
    {"k3", {"acgtacgatcgaacgtaacgtTTGCAacgatcg", "gatcagcatgcaugcaacgt", "cgcgcgatatatgcgc"}, {3, 0}},
    {"k1", {"acgtacgatcgaacgta", "ggcatta"}, {1, 0}},
    {"too_short_for_a_graph", {"acgtacgatcgaacgta", "acg", "gattaca"}, {4, 0}},
    {"more_than_lanes",
     {"acgtacgatcga", "tgcatgcaacgt", "aaccggttacgt", "gcgcatatgcat", "ttgacgatgcaa", "cagtcagtacga"},
     {2, 0}},
};

class KletShuffleRecords : public testing::TestWithParam<TRecordsCase> {};

TEST_P(KletShuffleRecords, GivesEachRecordTheBytesOfItsOwnShuffle) {
    const TRecordsCase& row = GetParam();
    const std::size_t count = row.Records.size();
    // Each shuffler held a longer record of other words first: its storage is refilled, not new.
    std::vector<TKletShuffler> shufflers(count,
                                         TKletShuffler("ttttggggccccaaaaNacgtacgtgcatgcatNNNgattaca", row.Rules));
    std::vector<const TKletShuffler*> records;
    std::vector<std::uint32_t> states;
    std::vector<std::string> made;
    for (std::size_t i = 0; i < count; ++i) {
        shufflers[i].Reset(row.Records[i], row.Rules);
        records.push_back(&shufflers[i]);
        states.push_back(ShuffleStreamState(99, i, 0));
        made.emplace_back(row.Records[i].size(), '\0');
    }
    std::vector<char*> outs;
    for (std::string& out : made)
        outs.push_back(out.data());
    std::vector<TShuffleWork> works(count);
    TKletShuffler::ShuffleRecords(records.data(), states.data(), outs.data(), static_cast<std::uint32_t>(count),
                                  works.data());
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(made[i], ShuffleOf(row.Records[i], row.Rules, states[i])) << "record " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, KletShuffleRecords, testing::ValuesIn(kRecordsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A run's streams: each (record, shuffle) its own, the same for the same numbers.
TEST(KletShuffle, EveryRecordAndShuffleHasItsOwnStream) {
    std::set<std::uint32_t> states;
    for (std::uint64_t record = 0; record < 100; ++record)
        for (std::uint64_t shuffle = 0; shuffle < 100; ++shuffle)
            states.insert(ShuffleStreamState(42, record, shuffle));
    EXPECT_EQ(states.size(), 10000u);
    EXPECT_EQ(ShuffleStreamState(42, 3, 4), ShuffleStreamState(42, 3, 4));
    EXPECT_NE(ShuffleStreamState(42, 3, 4), ShuffleStreamState(43, 3, 4));
    EXPECT_NE(ShuffleStreamState(42, 3, 4), ShuffleStreamState(42, 4, 3));
}

struct TBelowCase {
    const char* Name;
    std::uint32_t Bound;
};

void PrintTo(const TBelowCase& row, std::ostream* os) {
    *os << row.Name;
}

// Draws in [0, n) for bounds where the plain multiply-shift is biased most: 3 * 2^30 splits the
// 2^32 states 2:1:1... between its values; rejection makes them even.
const TBelowCase kBelowCases[] = {
    {"three_quarters_of_the_range", 0xC0000000u},
    {"just_above_half", 0x80000001u},
    {"three", 3},
};

class UnbiasedDraws : public testing::TestWithParam<TBelowCase> {};

TEST_P(UnbiasedDraws, SplitTheRangeEvenly) {
    const std::uint32_t bound = GetParam().Bound;
    TUnbiasedDraws draws(99);
    std::uint64_t low = 0;
    const std::uint64_t count = 400000;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t value = draws.Below(bound);
        ASSERT_LT(value, bound);
        low += value < bound / 2 ? 1 : 0;
    }
    // Half of the values lie below bound / 2, within five standard deviations.
    const double share = static_cast<double>(bound / 2) / bound;
    const double expected = share * count;
    EXPECT_NEAR(static_cast<double>(low), expected, 5 * std::sqrt(count * share * (1 - share)));
}

INSTANTIATE_TEST_SUITE_P(Rows, UnbiasedDraws, testing::ValuesIn(kBelowCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
