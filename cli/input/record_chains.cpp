#include "cli/input/record_chains.h"

#include <optional>
#include <string_view>
#include <utility>

#include "cli/input/shape_file.h"
#include "engine/draw/kmer_counts.h"

namespace {

// Counts each record's words as the reader streams its letters, and turns them into its chain
// at its end.
class TRecordCounter final : public TSequenceVisitor {
public:
    TRecordCounter(std::uint32_t order, std::shared_ptr<const TMarkovChain> whole, std::uint64_t mostBytes)
        : order_(order), whole_(std::move(whole)), mostBytes_(mostBytes) {}

    void Letters(std::string_view letters) override {
        if (!counts_)
            counts_.emplace(order_);
        counts_->Feed(letters);
    }

    void RecordEnd() override {
        if ((chains_.size() + 1) * RecordChainBytes(order_) > mostBytes_)
            throw ETooManyRecordChains(TooManyRecordsText(chains_.size() + 1, order_, mostBytes_));
        std::shared_ptr<const TMarkovChain> chain = whole_;
        std::uint64_t words = 0;
        if (counts_) {
            for (const std::uint64_t count : counts_->Words(order_ + 1))
                words += count;
            try {
                chain = std::make_shared<const TMarkovChain>(TMarkovChain::FromCounts(*counts_));
            } catch (const EEmptyCounts&) {
            }
        }
        chains_.push_back(std::move(chain));
        words_.push_back(words);
        counts_.reset();
    }

    std::vector<std::shared_ptr<const TMarkovChain>> Chains() { return std::move(chains_); }
    std::vector<std::uint64_t> Words() { return std::move(words_); }

private:
    const std::uint32_t order_;
    const std::shared_ptr<const TMarkovChain> whole_;
    const std::uint64_t mostBytes_;
    std::optional<TKmerCounts> counts_;
    std::vector<std::shared_ptr<const TMarkovChain>> chains_;
    std::vector<std::uint64_t> words_;
};

} // namespace

std::string TooManyRecordsText(std::uint64_t records, std::uint32_t order, std::uint64_t mostBytes) {
    std::string text = std::to_string(records) + " records, whose chains of order " + std::to_string(order) +
                       " would take more than " + std::to_string(mostBytes >> 20) + " MiB";
    for (std::uint32_t lower = order; lower-- > 0;)
        if (records * RecordChainBytes(lower) <= mostBytes / 4)
            return text + "; --order " + std::to_string(lower) + " takes far less";
    return text;
}

std::uint64_t RecordChainBytes(std::uint32_t order) {
    // Every context of up to `order` letters has a row of bounds, and the longest ones besides a
    // compact row and, up to order 5, a table of 256 letters.
    const std::uint64_t longest = std::uint64_t{1} << (2 * order);
    return std::uint64_t{ChainRows(order)} * 24 + longest * (order <= 5 ? 272 : 16) + 128;
}

TRecordChains CountRecordChains(const std::string& path, std::uint32_t order, std::shared_ptr<const TMarkovChain> whole,
                                std::uint64_t mostBytes) {
    // The records are counted first, so that too many are refused before their chains fill memory.
    const std::uint32_t records = ReadShapeFile(path).Count();
    if (std::uint64_t{records} * RecordChainBytes(order) > mostBytes)
        throw ETooManyRecordChains(TooManyRecordsText(records, order, mostBytes));
    TRecordCounter counter(order, std::move(whole), mostBytes);
    TRecordChains chains;
    chains.Shape = ReadShapeFile(path, &counter);
    chains.Shape.SetGaps({});
    chains.Chains = counter.Chains();
    chains.Words = counter.Words();
    return chains;
}
