// The batch and threaded runs of records of different lengths (a genome's shape): the same
// bytes on every number of threads, in every cut into items and pieces, and from slices joined,
// with pools and with a Markov chain; each record under its own name and of its own length,
// drawn from where the records before it leave the source.

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/markov_chain.h"
#include "engine/output/record_shape.h"
#include "engine/random/random_jump.h"
#include "tests/support/file_run.h"

namespace {

// Mixed lengths: empty records among short ones and one of 300,000 letters that a work size of
// 64 KiB cuts into several pieces, and a name as long as a header can sensibly be.
TRecordShape MixedShape() {
    TRecordShape shape;
    shape.Add("chr1", 1200);
    shape.Add("empty_a", 0);
    shape.Add("chr2", 37);
    shape.Add("chrUn_long", 300000);
    shape.Add("empty_b", 0);
    shape.Add("empty_c", 0);
    for (int i = 0; i < 40; ++i)
        shape.Add(std::string("contig_").append(std::to_string(i)), static_cast<std::uint32_t>(1 + 97 * i));
    shape.Add(std::string(300, 'n'), 5);
    shape.Add("chrM", 16569);
    return shape;
}

// The mixed shape with runs of N kept: at a record's start and end, within a line, across the
// long record's pieces, and a record all gap.
TRecordShape GappedShape() {
    TRecordShape shape = MixedShape();
    shape.SetGaps(
        {{1, 0, 10}, {1, 500, 999}, {1, 1199, 1200}, {3, 5, 6}, {4, 1000, 200000}, {4, 299990, 300000}, {47, 0, 5}});
    return shape;
}

// An order-1 chain that leans on the letter before.
TMarkovChain LeaningChain() {
    std::vector<TChainRow> rows(ChainRows(1));
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        const std::uint64_t shift = std::uint64_t{i} * 100000000;
        rows[i] = {(kChainSteps >> 2) + shift, (kChainSteps >> 2) - shift, kChainSteps >> 2, kChainSteps >> 2};
    }
    return TMarkovChain::FromRows(1, rows);
}

TRecordLayout Wrapped() {
    TRecordLayout layout = FastaLayout();
    layout.Width = 7;
    layout.Upper = true;
    layout.Prefix = "sim_";
    return layout;
}

// An order-2 chain of a record rich in g and c, unlike the leaning one.
TMarkovChain RichChain() {
    std::vector<TChainRow> rows(ChainRows(2));
    for (std::uint32_t i = 0; i < rows.size(); ++i)
        rows[i] = {kChainSteps / 8, kChainSteps * 3 / 8 - i, kChainSteps * 3 / 8 + i, kChainSteps / 8};
    return TMarkovChain::FromRows(2, rows);
}

// A chain for each record of `shape`: the two above in turn.
std::vector<std::shared_ptr<const TMarkovChain>> RecordChains(const TRecordShape& shape) {
    const auto leaning = std::make_shared<const TMarkovChain>(LeaningChain());
    const auto rich = std::make_shared<const TMarkovChain>(RichChain());
    std::vector<std::shared_ptr<const TMarkovChain>> chains;
    for (std::uint32_t number = 1; number <= shape.Count(); ++number)
        chains.push_back(number % 2 == 0 ? rich : leaning);
    return chains;
}

struct TShapedRunCase {
    const char* Name;
    TRecordLayout Layout;
    bool Chain = false;
    bool Gaps = false;
    bool PerRecord = false;
};

void PrintTo(const TShapedRunCase& c, std::ostream* out) {
    *out << c.Name;
}

const TShapedRunCase kShapedRunCases[] = {
    {"desktop_layout", {}},
    {"fasta", FastaLayout()},
    {"wrapped_upper_with_prefix", Wrapped()},
    {"chain_fasta", FastaLayout(), true},
    {"chain_wrapped", Wrapped(), true},
    {"gaps_fasta", FastaLayout(), false, true},
    {"gaps_wrapped", Wrapped(), false, true},
    {"chain_gaps_desktop_layout", {}, true, true},
    {"record_chains_fasta", FastaLayout(), true, false, true},
    {"record_chains_gaps_wrapped", Wrapped(), true, true, true},
};

class ShapedRun : public testing::TestWithParam<TShapedRunCase> {};

TEST_P(ShapedRun, BytesAreTheSameOnEveryThreadAndCutAndFromSlicesJoined) {
    const TShapedRunCase& c = GetParam();
    const auto shared = std::make_shared<const TRecordShape>(c.Gaps ? GappedShape() : MixedShape());
    const TRecordShape& shape = *shared;
    const std::shared_ptr<const TLetterSource> letters =
        c.PerRecord ? RecordMarkovLetters(RecordChains(shape), false)
        : c.Chain   ? MarkovLetters(std::make_shared<const TMarkovChain>(LeaningChain()), false)
                    : PoolLetters({30, 20, 20, 30}, false);
    TRunDescription values = DescribeShapedRun(letters, shared, 1, shape.Count());
    values.Layout = c.Layout;
    const TFileRun whole = RunIntoFile(values, 4242);
    ASSERT_FALSE(whole.Bytes.empty());
    // The source ends after every record's draws: a pool's and the letters', or the letters' alone.
    const std::uint64_t draws = c.Chain ? shape.LettersBefore(shape.Count() + 1) : shape.DrawsBefore(shape.Count() + 1);
    EXPECT_EQ(whole.EndState, StateAfter(4242, draws));
    for (const std::uint32_t threads : {4u, 3u}) {
        for (const std::size_t work : {std::size_t{64} << 10, std::size_t{997}, kDefaultWorkBytes}) {
            values.Threads = threads;
            values.WorkBytes = work;
            const TFileRun threaded = RunIntoFile(values, 4242);
            EXPECT_TRUE(threaded.Bytes == whole.Bytes) << threads << " threads, work " << work;
            EXPECT_EQ(threaded.EndState, whole.EndState);
        }
    }
    // Slices cut before, at and after the long record, on one thread and on four, joined.
    std::string joined;
    const std::vector<std::uint32_t> cuts = {1, 3, 4, 5, 30, shape.Count() + 1};
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        values.FirstRecord = cuts[i];
        values.Count = cuts[i + 1] - cuts[i];
        values.Threads = i % 2 == 0 ? 1 : 4;
        values.WorkBytes = std::size_t{64} << 10;
        joined += RunIntoFile(values, 4242).Bytes;
    }
    EXPECT_TRUE(joined == whole.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, ShapedRun, testing::ValuesIn(kShapedRunCases),
                         [](const testing::TestParamInfo<TShapedRunCase>& info) {
                             return std::string(info.param.Name);
                         });

// Each record is its name's header and its own number of letters, in order, empty records an
// empty line.
TEST(ShapedRun, RecordsHaveTheirNamesAndLengths) {
    TRecordShape shape;
    shape.Add("chrA", 3);
    shape.Add("e", 0);
    shape.Add("chrB", 12);
    TRunDescription values =
        DescribeShapedRun(TRunDescription::DefaultLetters(), std::make_shared<const TRecordShape>(shape), 1, 3);
    values.Layout = FastaLayout();
    values.Layout.Width = 5;
    values.Layout.Prefix = "x_";
    const std::string bytes = RunIntoFile(values, 9).Bytes;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\n', at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 8u) << bytes;
    EXPECT_EQ(lines[0], ">x_chrA");
    EXPECT_EQ(lines[1].size(), 3u);
    EXPECT_EQ(lines[2], ">x_e");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], ">x_chrB");
    EXPECT_EQ(lines[5].size(), 5u);
    EXPECT_EQ(lines[6].size(), 5u);
    EXPECT_EQ(lines[7].size(), 2u);
}

// Records of one length named 1, 2, ... are the run of a Uniform shape of that length (-l and -n)
// byte for byte, on one thread and on four: the named shape counts the same draws.
TEST(ShapedRun, RecordsOfOneLengthDrawTheLettersOfTheRunWithoutAShape) {
    constexpr std::uint32_t kLength = 2500;
    constexpr std::uint32_t kCount = 9;
    TRecordShape named;
    for (std::uint32_t i = 1; i <= kCount; ++i)
        named.Add(std::to_string(i), kLength);
    TRecordLayout layout = FastaLayout();
    layout.Width = 0;
    layout.Prefix = "r";
    const auto chain = MarkovLetters(std::make_shared<const TMarkovChain>(LeaningChain()), false);
    for (const auto& letters : {TRunDescription::DefaultLetters(), chain}) {
        TRunDescription values = DescribeUniformRun(letters, kLength, kCount);
        values.Layout = layout;
        const TFileRun plain = RunIntoFile(values, 31);
        for (const std::uint32_t threads : {1u, 4u}) {
            values.Threads = threads;
            values.Shape = std::make_shared<const TRecordShape>(named);
            EXPECT_TRUE(RunIntoFile(values, 31).Bytes == plain.Bytes) << threads;
        }
    }
}

// The letters of each record, in order, of a run's FASTA on one line a record.
std::vector<std::string> RecordLetters(const std::string& bytes) {
    std::vector<std::string> records;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t header = bytes.find('\n', at);
        const std::size_t end = bytes.find('\n', header + 1);
        records.push_back(bytes.substr(header + 1, end - header - 1));
        at = end + 1;
    }
    return records;
}

// A gap is N over the letters that the record draws without it: every other letter of every
// record, and the draws of the records after it, stay as they were; with pools and a chain, in
// lower and upper case.
TEST(ShapedRun, GapsAreNOverTheLettersDrawnWithoutThem) {
    const auto chain = MarkovLetters(std::make_shared<const TMarkovChain>(LeaningChain()), false);
    for (const auto& letters : {PoolLetters({30, 20, 20, 30}, false), chain}) {
        for (const bool upper : {false, true}) {
            TRunDescription values =
                DescribeShapedRun(letters, std::make_shared<const TRecordShape>(MixedShape()), 1, MixedShape().Count());
            values.Layout = FastaLayout();
            values.Layout.Width = 0;
            values.Layout.Upper = upper;
            const TFileRun plain = RunIntoFile(values, 77);
            const auto gapped = std::make_shared<const TRecordShape>(GappedShape());
            values.Shape = gapped;
            values.Threads = 3;
            values.WorkBytes = 997;
            const TFileRun kept = RunIntoFile(values, 77);
            EXPECT_EQ(kept.EndState, plain.EndState);
            const std::vector<std::string> before = RecordLetters(plain.Bytes);
            const std::vector<std::string> after = RecordLetters(kept.Bytes);
            ASSERT_EQ(after.size(), before.size());
            for (std::uint32_t number = 1; number <= gapped->Count(); ++number) {
                std::string expected = before[number - 1];
                for (const TRecordGap& gap : gapped->Gaps(number))
                    expected.replace(gap.Begin, gap.End - gap.Begin, gap.End - gap.Begin, upper ? 'N' : 'n');
                EXPECT_TRUE(after[number - 1] == expected) << "record " << number << (upper ? " upper" : "");
            }
        }
    }
}

// Each record of a run of record chains is the record that its own chain draws at its place in
// the stream: the run of that one chain over the same shape, record for record.
TEST(ShapedRun, EachRecordFollowsItsOwnChain) {
    const auto shape = std::make_shared<const TRecordShape>(MixedShape());
    const std::vector<std::shared_ptr<const TMarkovChain>> chains = RecordChains(*shape);
    TRunDescription values = DescribeShapedRun(RecordMarkovLetters(chains, false), shape, 1, shape->Count());
    values.Layout = FastaLayout();
    values.Layout.Width = 0;
    values.Threads = 4;
    values.WorkBytes = std::size_t{64} << 10;
    const std::vector<std::string> mixed = RecordLetters(RunIntoFile(values, 5).Bytes);
    std::vector<std::vector<std::string>> alone;
    for (const std::uint32_t which : {0u, 1u}) {
        values.Letters = MarkovLetters(chains[which], false);
        alone.push_back(RecordLetters(RunIntoFile(values, 5).Bytes));
    }
    ASSERT_EQ(mixed.size(), shape->Count());
    for (std::uint32_t number = 1; number <= shape->Count(); ++number)
        EXPECT_TRUE(mixed[number - 1] == alone[number % 2 == 0 ? 1 : 0][number - 1]) << "record " << number;
    EXPECT_NE(alone[0], alone[1]);
}

} // namespace
