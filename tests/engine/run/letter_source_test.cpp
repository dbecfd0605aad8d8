// The runs take any letter source through its interface: one whose records each start from a
// state of their own, not from where the records before them leave a shared stream, is written
// as it asks on every thread, cut and slice; and the sources of pools and chains count the draws
// before a record as the shape does.

#include "engine/run/letter_source.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/sequence_generator.h"
#include "engine/random/random_jump.h"
#include "engine/run/chain_source.h"
#include "engine/run/pool_source.h"
#include "engine/run/run_description.h"
#include "tests/support/file_run.h"

namespace {

// A pool that gives every letter alike, so that a record's letters are its draws' alone.
TPool EvenPool() {
    TPool pool;
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i] = "acgt"[i % 4];
    return pool;
}

// Each record from a state of its own, mixed from the seed and its number, as a source whose
// records take a number of draws not known in advance must give them.
class TOwnStateSource final : public TLetterSource {
public:
    std::uint64_t DrawsOf(std::uint32_t length) const override { return length; }
    std::uint32_t RecordState(const TRecordStream& stream, std::uint64_t number) const override {
        return Mix(stream.Seed, number);
    }
    bool SharesOneStream() const override { return false; }
    std::uint32_t DefaultThreads(std::uint64_t) const override { return 1; }
    std::unique_ptr<TLetterFill> NewFill(const TRecordStream& stream, std::optional<TDrawPath>) const override {
        return std::make_unique<TFill>(*this, stream);
    }
    bool SameLetters(const TLetterSource& other) const override {
        return dynamic_cast<const TOwnStateSource*>(&other) != nullptr;
    }

    static std::uint32_t Mix(std::uint32_t seed, std::uint64_t number) {
        return static_cast<std::uint32_t>((seed ^ (number * 0x9e3779b97f4a7c15u)) >> 17) * 2654435761u;
    }

private:
    class TFill final : public TLetterFill {
    public:
        TFill(const TOwnStateSource& source, const TRecordStream& stream)
            : source_(source), stream_(stream), pool_(EvenPool()) {}
        void AppendRecords(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t count) override {
            for (std::uint32_t i = 0; i < count; ++i)
                AppendRecord(buffer, number + i, [] {});
        }
        std::uint32_t AppendRecord(TRecordBuffer& buffer, std::uint32_t number,
                                   const std::function<void()>& lettersMade) override {
            const std::uint32_t length = stream_.Shape->Length(number);
            draws_.Seed(source_.RecordState(stream_, number));
            buffer.AppendPiece(number, pool_, length, 0, length, draws_, lettersMade, stream_.Shape->Name(number));
            buffer.AppendQuality(length, 0, length);
            return length;
        }
        void AppendPiece(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t begin, std::uint32_t end) override {
            draws_.Seed(StateAfter(source_.RecordState(stream_, number), begin));
            buffer.AppendPiece(
                number, pool_, stream_.Shape->Length(number), begin, end, draws_, [] {}, stream_.Shape->Name(number));
        }

    private:
        const TOwnStateSource& source_;
        const TRecordStream stream_;
        const TPool pool_;
        TRandomSource draws_;
    };
};

// The letters of record `number` as the source means them.
std::string OwnLetters(std::uint32_t seed, std::uint32_t number, std::uint32_t length) {
    TRandomSource source;
    source.Seed(TOwnStateSource::Mix(seed, number));
    std::string letters(length, '\0');
    DrawLetters(EvenPool(), source, letters.data(), length);
    return letters;
}

struct TOwnStateCase {
    const char* Name;
    std::uint32_t Length; // 0: the named shape below
    std::uint32_t Count;
};

void PrintTo(const TOwnStateCase& c, std::ostream* out) {
    *out << c.Name;
}

const TOwnStateCase kOwnStateCases[] = {
    {"short_records", 37, 400},
    {"long_records_in_pieces", 30000, 4},
    {"named_shape", 0, 5},
};

class OwnStateSource : public testing::TestWithParam<TOwnStateCase> {};

// On one thread and on several, in items and pieces, each record holds the letters of its own
// state: a run that jumped over the draws of the records before it would write others.
TEST_P(OwnStateSource, EveryRecordIsDrawnFromItsOwnState) {
    const TOwnStateCase& c = GetParam();
    TRecordShape named;
    for (const std::uint32_t length : {1200u, 0u, 17u, 25000u, 300u})
        named.Add("contig" + std::to_string(length), length);
    const auto source = std::make_shared<const TOwnStateSource>();
    TRunDescription run = c.Length != 0
                              ? DescribeUniformRun(source, c.Length, c.Count)
                              : DescribeShapedRun(source, std::make_shared<const TRecordShape>(named), 1, c.Count);
    run.Layout = FastaLayout();
    run.Layout.Width = 0;
    const std::string whole = RunIntoFile(run, 5).Bytes;
    std::string expected;
    for (std::uint32_t number = 1; number <= c.Count; ++number) {
        expected += run.Layout.HeaderText(number, run.Shape->Name(number)) + "\n";
        expected += OwnLetters(5, number, run.Shape->Length(number)) + "\n";
    }
    EXPECT_TRUE(whole == expected);
    for (const std::uint32_t threads : {2u, 5u}) {
        for (const std::size_t work : {std::size_t{997}, kDefaultWorkBytes}) {
            run.Threads = threads;
            run.WorkBytes = work;
            EXPECT_TRUE(RunIntoFile(run, 5).Bytes == whole) << threads << " threads, work " << work;
        }
    }
    // A slice from a later record writes that record as the whole run does.
    run.FirstRecord = 3;
    run.Count = c.Count - 2;
    run.Threads = 3;
    EXPECT_TRUE(RunIntoFile(run, 5).Bytes == whole.substr(whole.size() - RunBytes(run)));
}

INSTANTIATE_TEST_SUITE_P(Table, OwnStateSource, testing::ValuesIn(kOwnStateCases),
                         [](const testing::TestParamInfo<TOwnStateCase>& info) {
                             return std::string(info.param.Name);
                         });

// The stream's draws before a record, for pools and for a chain's letters, of records of one
// length with and without a step and of a named shape: the shape's own counts, or the step's
// multiple of them.
TEST(LetterSource, DrawsBeforeARecordAreTheShapes) {
    TRecordShape named;
    named.Add("a", 10);
    named.Add("b", 0);
    named.Add("c", 4000000000u);
    named.Add("d", 500000000u);
    const TRecordShape uniform = TRecordShape::Uniform(150, 4294967295u);
    const TPoolSource pools({25, 25, 25, 25}, false);
    const TChainSource chain(std::make_shared<const TMarkovChain>(TMarkovChain::FromRows(0, {{kChainSteps, 0, 0, 0}})),
                             false);
    for (std::uint64_t number = 1; number <= 5; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(pools.DrawsBefore({0, &named, 1}, number), named.DrawsBefore(number));
        EXPECT_EQ(chain.DrawsBefore({0, &named, 1}, number), named.LettersBefore(number));
        EXPECT_EQ(pools.RecordState({7, &named, 1}, number), StateAfter(7, named.DrawsBefore(number)));
    }
    // Past the 2^32-th record of the stream, counted without wrapping short of 2^64.
    for (const std::uint64_t number : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{4294967296u}}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(pools.DrawsBefore({0, &uniform, 1}, number), (number - 1) * 250);
        EXPECT_EQ(pools.DrawsBefore({0, &uniform, 2}, number), (number - 1) * 500);
        EXPECT_EQ(chain.DrawsBefore({0, &uniform, 2}, number), (number - 1) * 300);
    }
}

// Chains with the same rows, one for every record or one for each, are the same letters wherever
// they were read from; a chain for each record is never the one chain of all, nor pools.
TEST(LetterSource, ChainSourcesAreTheSameByTheirChains) {
    const auto chainOf = [](std::uint64_t shift) {
        std::vector<TChainRow> rows(ChainRows(1));
        for (TChainRow& row : rows)
            row = {(kChainSteps >> 2) + shift, (kChainSteps >> 2) - shift, kChainSteps >> 2, kChainSteps >> 2};
        return std::make_shared<const TMarkovChain>(TMarkovChain::FromRows(1, rows));
    };
    const auto one = MarkovLetters(chainOf(5), false);
    EXPECT_TRUE(one->SameLetters(*MarkovLetters(chainOf(5), false)));
    EXPECT_FALSE(one->SameLetters(*MarkovLetters(chainOf(6), false)));
    EXPECT_FALSE(one->SameLetters(*MarkovLetters(chainOf(5), true)));
    const auto each = RecordMarkovLetters({chainOf(5), chainOf(6)}, false);
    EXPECT_TRUE(each->SameLetters(*RecordMarkovLetters({chainOf(5), chainOf(6)}, false)));
    EXPECT_FALSE(each->SameLetters(*RecordMarkovLetters({chainOf(5), chainOf(7)}, false)));
    EXPECT_FALSE(each->SameLetters(*RecordMarkovLetters({chainOf(5)}, false)));
    EXPECT_FALSE(RecordMarkovLetters({chainOf(5)}, false)->SameLetters(*one));
    EXPECT_FALSE(one->SameLetters(*PoolLetters({25, 25, 25, 25}, false)));
}

} // namespace
