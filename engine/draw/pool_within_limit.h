#pragma once

// The pool of a composition within the limit (each value 0..100, sum 100). There the bounds of
// the draws are known in advance (100, 99, ..., 1) and the draw area never runs empty, so the
// draws do not wait on the letters and the letters are chosen without branches. Every path
// gives the pool and leaves the state of BuildPool's one draw at a time.

#include "engine/draw/draw_path.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_source.h"

bool IsWithinLimit(const TComposition& composition);

// `composition` must be within the limit, and `path` one of the available ones.
TPool BuildPoolWithinLimitWith(TDrawPath path, const TComposition& composition, bool rna, TRandomSource& source);

// The pools whose draws follow the states `first` and `second`, each the pool that
// BuildPoolWithinLimitWith gives; the AVX-512 path builds the two side by side, at about the
// cost of one. The caller moves its source on.
void BuildPoolPairWithinLimitWith(TDrawPath path, const TComposition& composition, bool rna, std::uint32_t first,
                                  std::uint32_t second, TPool& firstPool, TPool& secondPool);
