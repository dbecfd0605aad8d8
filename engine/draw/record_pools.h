#pragma once

// The pools of the records of one run, in order. A record's pool depends only on the state at
// its start, and records lie 100 + length draws apart (times the step of a run of every other
// record, the mates of pairs); so with the pool of one record the pools
// of the next ones can be built too, which the vector paths do a row at a time, side by side,
// at about the cost of one or two. A record that does not follow the last one gets a row of
// its own. Records of different lengths (a genome's shape) are told apart by their numbers:
// the row's next states come from the draws of each record in turn.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/draw/draw_path.h"
#include "engine/draw/pool_within_limit.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_jump.h"
#include "engine/random/random_source.h"

class TRecordPools {
public:
    // The pools are built on `path`, or without one on the path that BuildPool takes now.
    TRecordPools(std::optional<TDrawPath> path, const TComposition& composition, bool rna, std::uint32_t length,
                 std::uint32_t step = 1);
    // For records of different lengths: `recordDraws(number)` gives the draws that the record
    // of that number takes, its pool's and its letters'; it is asked for a few numbers past the
    // last record too, whose answer only costs a wasted pool.
    using TRecordDraws = std::function<std::uint64_t(std::uint64_t number)>;
    TRecordPools(std::optional<TDrawPath> path, const TComposition& composition, bool rna, TRecordDraws recordDraws);

    // The pool of the record whose draws start at the source's state; leaves the source after
    // the pool's draws, as BuildPoolWith does. Valid until the next call.
    const TPool& Next(TRandomSource& source);
    // The same for the record `number`, with pools made by the second constructor.
    const TPool& Next(TRandomSource& source, std::uint64_t number);

private:
    const TDrawPath path_;
    const TComposition composition_;
    const bool rna_;
    const bool withinLimit_;
    const std::size_t rowSize_; // pools built at a time
    const TRandomJump recordJump_;
    const TRecordDraws recordDraws_; // of records of different lengths
    // The pools of the records that start at states_[0..built_-1]; next_ is the one that the
    // next record in order takes.
    std::array<TPool, kMostPoolsInRow> pools_;
    std::array<std::uint32_t, kMostPoolsInRow> states_{};
    std::size_t built_ = 0;
    std::size_t next_ = 0;
};
