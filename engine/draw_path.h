#pragma once

// The vector units that the draws of a record can run on. Every path gives what one draw at a
// time gives; the fastest is chosen once, at run time, from what the processor offers, so the
// program runs on any x86-64. Tests can force each path.

#include <vector>

// Portable: plain x86-64, whose SSE2 every such processor has.
enum class TDrawPath { Portable, Avx2, Avx512 };

// The paths that this processor can run, the portable one first and the fastest last.
const std::vector<TDrawPath>& AvailableDrawPaths();

// The last of the available paths, which the program takes.
TDrawPath FastestDrawPath();
