#pragma once

// The pools of the records of one run, in order. A record's pool depends only on the state at
// its start, and records lie 100 + length draws apart; so with the pool of one record the pool
// of the next can be built too, which the AVX-512 path does side by side at about the cost of
// one. A record that does not follow the last one gets its own pool.

#include <cstdint>
#include <optional>

#include "engine/draw/draw_path.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_jump.h"
#include "engine/random/random_source.h"

class TRecordPools {
public:
    // The pools are built on `path`, or without one on the path that BuildPool takes now.
    TRecordPools(std::optional<TDrawPath> path, const TComposition& composition, bool rna, std::uint32_t length);

    // The pool of the record whose draws start at the source's state; leaves the source after
    // the pool's draws, as BuildPoolWith does. Valid until the next call.
    const TPool& Next(TRandomSource& source);

private:
    const TDrawPath path_;
    const TComposition composition_;
    const bool rna_;
    const bool withinLimit_;
    const bool paired_; // two pools at a time
    const TRandomJump recordJump_;
    TPool pools_[2];
    // The second pool belongs to the record that starts at readyState_.
    bool ready_ = false;
    std::uint32_t readyState_ = 0;
};
