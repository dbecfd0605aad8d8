#pragma once

// The letters of a sequence drawn on the widest vector unit that the processor offers. Every
// path gives the letters and leaves the state of the plain loop `out[i] = pool[source.Draw(100)]`:
// lanes start i draws ahead and step by the number of lanes. The path is chosen once, at run
// time, so the program runs on any x86-64; tests can force each one.

#include <cstddef>
#include <vector>

#include "engine/random_source.h"
#include "engine/sequence_generator.h"

enum class TDrawPath { Scalar, Avx2, Avx512 };

// The paths that this processor can run, the portable one first and the fastest last.
const std::vector<TDrawPath>& AvailableDrawPaths();

// The last of the available paths; DrawLetters takes it.
TDrawPath FastestDrawPath();

// Draws `count` letters with the given path, which must be one of the available ones.
void DrawLettersWith(TDrawPath path, const TPool& pool, TRandomSource& source, char* out, std::size_t count);
