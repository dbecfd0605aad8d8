/*
 * Hands out pools record by record, serving later records from a row built ahead. With rows of
 * more than one, a call notes the source's state, moves the source past the pool's draws, and
 * takes the next stored pool if it was built from that same state. Otherwise it works out the
 * start states of the records that follow and builds a new row.
 */
#include "engine/draw/record_pools.h"

#include <utility>

#include "engine/vocabulary.h"

namespace {

constexpr TRandomJump kPoolDraws = RandomJump(kPoolSize);

} // namespace

TRecordPools::TRecordPools(std::optional<TDrawPath> path, const TComposition& composition, bool rna,
                           std::uint32_t length, std::uint32_t step)
    : path_(path.value_or(ActiveDrawPath())), composition_(composition), rna_(rna),
      withinLimit_(IsWithinLimit(composition)), rowSize_(withinLimit_ ? PoolRowSize(path_) : 1),
      recordJump_(RandomJump(DrawsPerRecord(length) * step)) {}

// recordJump_ keeps its default here, so these pools go through the numbered Next, which asks
// recordDraws_ instead.
TRecordPools::TRecordPools(std::optional<TDrawPath> path, const TComposition& composition, bool rna,
                           TRecordDraws recordDraws)
    : path_(path.value_or(ActiveDrawPath())), composition_(composition), rna_(rna),
      withinLimit_(IsWithinLimit(composition)), rowSize_(withinLimit_ ? PoolRowSize(path_) : 1),
      recordDraws_(std::move(recordDraws)) {}

const TPool& TRecordPools::Next(TRandomSource& source, std::uint64_t number) {
    const std::uint32_t state = source.State();
    if (rowSize_ == 1)
        return Next(source);
    source.Seed(kPoolDraws.Apply(state));
    if (next_ < built_ && state == states_[next_])
        return pools_[next_++];
    states_[0] = state;
    // Record i starts where the one before it ends: for number 7, states_[1] lies recordDraws_(7)
    // draws after state.
    for (std::size_t i = 1; i < rowSize_; ++i)
        states_[i] = StateAfter(states_[i - 1], recordDraws_(number + i - 1));
    BuildPoolRowWithinLimitWith(path_, composition_, rna_, states_.data(), pools_.data());
    built_ = rowSize_;
    next_ = 1;
    return pools_[0];
}

const TPool& TRecordPools::Next(TRandomSource& source) {
    const std::uint32_t state = source.State();
    if (rowSize_ == 1) {
        // No Seed here: the builder moves the source itself.
        pools_[0] = withinLimit_ ? BuildPoolWithinLimitWith(path_, composition_, rna_, source)
                                 : BuildPoolWith(path_, composition_, rna_, source);
        return pools_[0];
    }
    source.Seed(kPoolDraws.Apply(state));
    // A state out of order drops the rest of the row.
    if (next_ < built_ && state == states_[next_])
        return pools_[next_++];
    states_[0] = state;
    for (std::size_t i = 1; i < rowSize_; ++i)
        states_[i] = recordJump_.Apply(states_[i - 1]);
    BuildPoolRowWithinLimitWith(path_, composition_, rna_, states_.data(), pools_.data());
    built_ = rowSize_;
    next_ = 1;
    return pools_[0];
}
