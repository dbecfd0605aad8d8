#pragma once

// The pool of a composition within the limit (each value 0..100, sum 100), where the bounds
// of the draws are known in advance (100, 99, ..., 1) and the draw area never runs empty, so
// that the draws do not wait on the letters and the letters are chosen without branches.
// Gives the pool and the state of BuildPool's one draw at a time.

#include "engine/random_source.h"
#include "engine/sequence_generator.h"

bool IsWithinLimit(const TComposition& composition);

// `composition` must be within the limit.
TPool BuildPoolWithinLimit(const TComposition& composition, bool rna, TRandomSource& source);
