#pragma once

// The letters of a sequence drawn in vector lanes: lanes start i draws ahead and step by the
// number of lanes, so that every path gives the letters and leaves the state of the plain loop
// `out[i] = pool[source.Draw(100)]`.

#include <cstddef>

#include "engine/draw/draw_path.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_source.h"

// Draws `count` letters with the given path, which must be one of the available ones.
void DrawLettersWith(TDrawPath path, const TPool& pool, TRandomSource& source, char* out, std::size_t count);
