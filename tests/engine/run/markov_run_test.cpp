// The batch and threaded runs of a Markov chain: the same bytes on every number of threads,
// in every cut into items and pieces, and from slices joined; and letters whose dinucleotides
// are the chain's, which a context lost between records, items or pieces would spoil.

#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/markov_chain.h"
#include "tests/support/file_run.h"

namespace {

// An order-1 chain with strong CpG depletion: after c, g comes 2 % of the time.
TMarkovChain CpgDepletedChain() {
    const auto row = [](double a, double c, double g) -> TChainRow {
        const auto steps = [](double share) {
            return static_cast<std::uint64_t>(share * static_cast<double>(kChainSteps));
        };
        return {steps(a), steps(c), steps(g), kChainSteps - steps(a) - steps(c) - steps(g)};
    };
    return TMarkovChain::FromRows(1, {row(0.29, 0.21, 0.21), row(0.30, 0.20, 0.25), row(0.36, 0.30, 0.02),
                                      row(0.26, 0.24, 0.26), row(0.30, 0.25, 0.20)});
}

// A chain of order 2 with a context that never forgets: after aa comes always a.
TMarkovChain OrderTwoChain() {
    std::vector<TChainRow> rows(ChainRows(2));
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        const std::uint64_t shift = std::uint64_t{i} * 40000000;
        rows[i] = {(kChainSteps >> 2) + shift, (kChainSteps >> 2) - shift, kChainSteps >> 2, kChainSteps >> 2};
    }
    rows[WordsShorterThan(2)] = {kChainSteps, 0, 0, 0};
    return TMarkovChain::FromRows(2, rows);
}

// `count` records of `length` letters of `chain`.
TRunDescription ChainRunOf(const TMarkovChain& chain, std::uint32_t length, std::uint32_t count, bool rna = false) {
    return DescribeUniformRun(MarkovLetters(std::make_shared<const TMarkovChain>(chain), rna), length, count);
}

struct TChainRunCase {
    const char* Name;
    std::uint32_t Length;
    std::uint32_t Count;
    TRecordLayout Layout;
    bool Rna = false;
};

void PrintTo(const TChainRunCase& c, std::ostream* out) {
    *out << c.Name;
}

TRecordLayout Wrapped() {
    TRecordLayout layout = FastaLayout();
    layout.Width = 7;
    layout.Upper = true;
    layout.Prefix = "chr";
    return layout;
}

const TChainRunCase kChainRunCases[] = {
    {"many_short_records", 37, 3000, {}},
    {"one_long_record", 200000, 1, {}},
    {"long_records_wrapped_upper_with_prefix", 50000, 5, Wrapped()},
    {"rna", 5000, 20, FastaLayout(), true},
    {"fastq_short_reads", 150, 2000, FastqLayout()},
    {"fastq_long_reads_in_pieces", 50000, 5, FastqLayout('+')},
};

class ChainRun : public testing::TestWithParam<TChainRunCase> {};

// Threads, small items that cut records into pieces, and slices from later records: one set
// of bytes.
TEST_P(ChainRun, BytesAreTheSameHoweverTheRunIsCut) {
    const TChainRunCase& c = GetParam();
    const TMarkovChain chain = OrderTwoChain();
    TRunDescription values = ChainRunOf(chain, c.Length, c.Count, c.Rna);
    values.Layout = c.Layout;
    const std::string whole = RunIntoFile(values, 77).Bytes;
    ASSERT_FALSE(whole.empty());
    for (const std::uint32_t threads : {2u, 5u}) {
        for (const std::size_t work : {std::size_t{997}, kDefaultWorkBytes}) {
            values.Threads = threads;
            values.WorkBytes = work;
            EXPECT_EQ(RunIntoFile(values, 77).Bytes, whole) << threads << " threads, work " << work;
        }
    }
    // Slices joined make the whole run.
    values.Threads = 1;
    values.WorkBytes = kDefaultWorkBytes;
    std::string joined;
    const std::uint32_t cut = (c.Count + 1) / 2;
    values.Count = cut;
    joined += RunIntoFile(values, 77).Bytes;
    if (c.Count > cut) {
        values.FirstRecord = 1 + cut;
        values.Count = c.Count - cut;
        values.Threads = 3;
        joined += RunIntoFile(values, 77).Bytes;
    }
    EXPECT_EQ(joined, whole);
}

INSTANTIATE_TEST_SUITE_P(Table, ChainRun, testing::ValuesIn(kChainRunCases),
                         [](const testing::TestParamInfo<TChainRunCase>& info) {
                             return std::string(info.param.Name);
                         });

// 10^7 letters in records cut into many pieces on four threads: the dinucleotides within the
// records are those of the chain's stationary law, CG as depleted as the chain makes it.
TEST(ChainRun, DinucleotidesAreTheChainsAcrossRecordsItemsAndPieces) {
    const TMarkovChain chain = CpgDepletedChain();
    TRunDescription values = ChainRunOf(chain, 100000, 100);
    values.Threads = 4;
    values.WorkBytes = 4093; // pieces of about 4000 letters, each from a context found anew
    const std::string bytes = RunIntoFile(values, 2024).Bytes;

    std::array<std::array<double, 4>, 4> pairs{};
    double total = 0;
    std::array<double, 4> singles{};
    const auto code = [](char letter) -> std::size_t {
        return letter == 'a' ? 0 : letter == 'c' ? 1 : letter == 'g' ? 2 : 3;
    };
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t letters = bytes.find('\n', start) + 1; // past the header
        const std::size_t end = bytes.find('\r', letters);
        for (std::size_t i = letters + 1; i < end; ++i) {
            pairs[code(bytes[i - 1])][code(bytes[i])] += 1;
            total += 1;
        }
        for (std::size_t i = letters; i < end; ++i)
            singles[code(bytes[i])] += 1;
        start = end + 4; // CR LF and the blank line
    }
    ASSERT_EQ(total, 100.0 * 99999);

    // The chain's stationary law, by iteration.
    std::array<std::array<double, 4>, 4> step{};
    for (std::uint32_t x = 0; x < 4; ++x)
        for (std::uint32_t y = 0; y < 4; ++y)
            step[x][y] = static_cast<double>(chain.Row(1, x)[y]) / static_cast<double>(kChainSteps);
    std::array<double, 4> law{0.25, 0.25, 0.25, 0.25};
    for (int round = 0; round < 1000; ++round) {
        std::array<double, 4> next{};
        for (std::uint32_t x = 0; x < 4; ++x)
            for (std::uint32_t y = 0; y < 4; ++y)
                next[y] += law[x] * step[x][y];
        law = next;
    }
    for (std::uint32_t x = 0; x < 4; ++x)
        for (std::uint32_t y = 0; y < 4; ++y)
            EXPECT_NEAR(pairs[x][y] / total, law[x] * step[x][y], 0.002) << "acgt"[x] << "acgt"[y];
    const double letterTotal = singles[0] + singles[1] + singles[2] + singles[3];
    const double observed = (pairs[1][2] / total) / ((singles[1] / letterTotal) * (singles[2] / letterTotal));
    const double expected = step[1][2] / law[2];
    EXPECT_NEAR(observed, expected, 0.02);
    EXPECT_LT(observed, 0.2);
}

} // namespace
