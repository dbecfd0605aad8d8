// The chains of --per-record, counted from FASTA and FASTQ files made here: each record's chain
// is the one that its letters alone give, a record without letters takes the whole file's, and
// too many records for chains of an order are refused with the order that fits.

#include "cli/input/record_chains.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "cli/input/shape_file.h"
#include "engine/draw/kmer_counts.h"
#include "engine/run/shape_text.h"
#include "tests/support/command_case.h"
#include "tests/support/temp_folder.h"

namespace {

TMarkovChain ChainOf(std::uint32_t order, const std::vector<std::string>& runs) {
    TKmerCounts counts(order);
    for (const std::string& run : runs) {
        counts.Feed(run);
        counts.EndRecord();
    }
    return TMarkovChain::FromCounts(counts);
}

struct TRecordChainsCase {
    const char* Name;
    std::string File;
    std::uint32_t Order;
    std::string Shape;                             // the records' compact text
    std::vector<std::vector<std::string>> Counted; // each record's runs of letters; none: the whole file's
};

void PrintTo(const TRecordChainsCase& c, std::ostream* out) {
    *out << c.Name;
}

// clang-format off
const TRecordChainsCase kRecordChainsCases[] = {
    {"fasta_records_on_lines", ">a x\nACGTT\nGCA\n>b\nttttgc\n", 2, "a\t8\nb\t6\n", {{"ACGTTGCA"}, {"ttttgc"}}},
    {"n_breaks_the_context", ">a\nACNNGT\n", 1, "a\t6\n", {{"AC", "GT"}}},
    {"u_counts_as_t", ">a\nACGU\n>b\nacgt\n", 3, "a\t4\nb\t4\n", {{"ACGU"}, {"acgt"}}},
    {"record_shorter_than_its_order", ">long\nACGTACGTAAAC\n>short\nGC\n", 8, "long\t12\nshort\t2\n", {{"ACGTACGTAAAC"}, {"GC"}}},
    {"record_without_letters", ">a\nACGTAC\n>gap\nNNNN\n", 2, "gap\t4\n", {}},
    {"fastq", "@r1\nACGG\n+\nIIII\n@r2\nTTA\n+\nIII\n", 0, "r1\t4\nr2\t3\n", {{"ACGG"}, {"TTA"}}},
};
// clang-format on

class RecordChains : public testing::TestWithParam<TRecordChainsCase> {};

TEST_P(RecordChains, EachRecordsChainIsThatOfItsLettersAlone) {
    const TRecordChainsCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "g.fa", c.File);
    const auto whole = std::make_shared<const TMarkovChain>(ChainOf(c.Order, {"ACGTTGCA"}));
    const TRecordChains counted = CountRecordChains(folder / "g.fa", c.Order, whole);
    ASSERT_EQ(counted.Chains.size(), counted.Shape.Count());
    EXPECT_TRUE(counted.Shape.AllGaps().empty());
    if (c.Counted.empty()) {
        // The record of N alone, the last one.
        EXPECT_TRUE(ShapeText(counted.Shape).ends_with(c.Shape));
        EXPECT_EQ(counted.Chains.back(), whole);
        return;
    }
    EXPECT_EQ(ShapeText(counted.Shape), c.Shape);
    ASSERT_EQ(counted.Chains.size(), c.Counted.size());
    for (std::size_t i = 0; i < c.Counted.size(); ++i) {
        EXPECT_EQ(counted.Chains[i]->Order(), c.Order);
        EXPECT_EQ(*counted.Chains[i], ChainOf(c.Order, c.Counted[i])) << "record " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RecordChains, testing::ValuesIn(kRecordChainsCases), TCaseName());

// Chains of order 8 of 200 records take more than a bound of 64 MiB: refused before any is
// counted, naming an order whose chains fit four times over.
TEST(RecordChains, TooManyForTheirOrderAreRefusedWithOneThatFits) {
    TTempFolder folder;
    std::string fasta;
    for (int i = 0; i < 200; ++i)
        fasta += ">r" + std::to_string(i) + "\nACGTA\n";
    WriteFile(folder / "g.fa", fasta);
    const auto whole = std::make_shared<const TMarkovChain>(ChainOf(8, {"ACGTA"}));
    try {
        CountRecordChains(folder / "g.fa", 8, whole, std::uint64_t{64} << 20);
        ADD_FAILURE() << "counted";
    } catch (const ETooManyRecordChains& error) {
        EXPECT_EQ(error.Message(),
                  "200 records, whose chains of order 8 would take more than 64 MiB; --order 4 takes far less");
    }
    EXPECT_EQ(CountRecordChains(folder / "g.fa", 6, whole, std::uint64_t{64} << 20).Chains.size(), 200u);
}

} // namespace
