#pragma once

// The letters of a Markov chain (markov_letters.h): one draw a letter and no pool, so a record of
// L letters takes ChainDrawsPerRecord(L) draws; a piece of a long record starts from the context
// that the letters before it leave (ChainContextAt), found without drawing them all.

#include <memory>

#include "engine/draw/markov_chain.h"
#include "engine/run/letter_source.h"

class TChainSource final : public TLetterSource {
public:
    // `rna`: u in place of t.
    TChainSource(std::shared_ptr<const TMarkovChain> chain, bool rna) : chain_(std::move(chain)), rna_(rna) {}

    std::uint64_t DrawsOf(std::uint32_t length) const override;
    // A chain's letters cost far more to draw than a pool's, so a short run of them still gains
    // from every core.
    std::uint32_t DefaultThreads(std::uint64_t runBytes) const override;
    std::unique_ptr<TLetterFill> NewFill(const TRecordStream& stream, std::optional<TDrawPath> path) const override;
    bool SameLetters(const TLetterSource& other) const override;

    const TMarkovChain& Chain() const { return *chain_; }

private:
    const std::shared_ptr<const TMarkovChain> chain_;
    const bool rna_;
};
