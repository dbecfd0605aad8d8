#include "engine/draw/record_pools.h"

#include "engine/draw/pool_within_limit.h"
#include "engine/vocabulary.h"

namespace {

constexpr TRandomJump kPoolDraws = RandomJump(kPoolSize);

} // namespace

TRecordPools::TRecordPools(std::optional<TDrawPath> path, const TComposition& composition, bool rna,
                           std::uint32_t length)
    : path_(path.value_or(ActiveDrawPath())), composition_(composition), rna_(rna),
      withinLimit_(IsWithinLimit(composition)), paired_(withinLimit_ && path_ == dpAvx512),
      recordJump_(RandomJump(DrawsPerRecord(length))) {}

const TPool& TRecordPools::Next(TRandomSource& source) {
    const std::uint32_t state = source.State();
    if (!paired_) {
        pools_[0] = withinLimit_ ? BuildPoolWithinLimitWith(path_, composition_, rna_, source)
                                 : BuildPoolWith(path_, composition_, rna_, source);
        return pools_[0];
    }
    source.Seed(kPoolDraws.Apply(state));
    if (ready_ && state == readyState_) {
        ready_ = false;
        return pools_[1];
    }
    readyState_ = recordJump_.Apply(state);
    BuildPoolPairWithinLimitWith(path_, composition_, rna_, state, readyState_, pools_[0], pools_[1]);
    ready_ = true;
    return pools_[0];
}
