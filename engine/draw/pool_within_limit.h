#pragma once

// The pool of a composition within the limit (each value 0..100, sum 100). There the bounds of
// the draws are known in advance (100, 99, ..., 1) and the draw area never runs empty, so the
// draws do not wait on the letters and the letters are chosen without branches. Every path
// gives the pool and leaves the state of BuildPool's one draw at a time.

#include <cstddef>
#include <cstdint>

#include "engine/draw/draw_path.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_source.h"

bool IsWithinLimit(const TComposition& composition);

// `composition` must be within the limit, and `path` one of the available ones.
TPool BuildPoolWithinLimitWith(TDrawPath path, const TComposition& composition, bool rna, TRandomSource& source);

// The most pools that BuildPoolRowWithinLimitWith builds at once, on any path.
constexpr std::size_t kMostPoolsInRow = 64;

// How many pools BuildPoolRowWithinLimitWith builds at once on `path`: 1 where it builds them
// one at a time.
std::size_t PoolRowSize(TDrawPath path);

// The pools whose draws follow states[0..PoolRowSize(path)-1], each the pool that
// BuildPoolWithinLimitWith gives from its state. The vector paths build a row side by side, at
// about the cost of one or two pools. The caller moves its source on.
void BuildPoolRowWithinLimitWith(TDrawPath path, const TComposition& composition, bool rna, const std::uint32_t* states,
                                 TPool* pools);
