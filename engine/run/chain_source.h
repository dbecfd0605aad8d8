#pragma once

// The letters of a Markov chain (markov_letters.h): one draw a letter and no pool, so a record of
// L letters takes ChainDrawsPerRecord(L) draws; a piece of a long record starts from the context
// that the letters before it leave (ChainContextAt), found without drawing them all. One chain
// draws every record, or each record of a shape has a chain of its own (counted in its own
// record of a genome): the records take their draws in one stream all the same.

#include <memory>
#include <vector>

#include "engine/draw/markov_chain.h"
#include "engine/run/letter_source.h"

class TChainSource final : public TLetterSource {
public:
    // `rna`: u in place of t.
    TChainSource(std::shared_ptr<const TMarkovChain> chain, bool rna) : chains_{std::move(chain)}, rna_(rna) {}
    // Record k of the run's shape drawn from recordChains[k - 1]; as many chains as records.
    TChainSource(std::vector<std::shared_ptr<const TMarkovChain>> recordChains, bool rna)
        : chains_(std::move(recordChains)), rna_(rna), perRecord_(true) {}

    std::uint64_t DrawsOf(std::uint32_t length) const override;
    // A chain's letters cost far more to draw than a pool's, so a short run of them still gains
    // from every core.
    std::uint32_t DefaultThreads(std::uint64_t runBytes) const override;
    std::unique_ptr<TLetterFill> NewFill(const TRecordStream& stream, std::optional<TDrawPath> path) const override;
    bool SameLetters(const TLetterSource& other) const override;

    // The chain that draws record `number` of the shape.
    const TMarkovChain& ChainOf(std::uint32_t number) const { return *chains_[perRecord_ ? number - 1 : 0]; }

private:
    const std::vector<std::shared_ptr<const TMarkovChain>> chains_;
    const bool rna_;
    const bool perRecord_ = false;
};
