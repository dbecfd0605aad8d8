#pragma once

// The vector units that the draws of a record can run on. Every path gives what one draw at a
// time gives; the fastest is chosen once, at run time, from what the processor offers, so the
// program runs on any processor of its kind. A user can force each path with the environment
// variable QUILEM_DRAW_PATH (avx512, avx2 or plain) to check that they all write the same bytes.

#include <string>
#include <string_view>
#include <vector>

#include "fields/errors.h"

// Portable: plain C++, with SSE2 for the pool on x86-64, whose every processor has it. It is
// the only path of a build for another processor, or of one with QUILEM_PLAIN_DRAWS.
enum TDrawPath { dpPortable, dpAvx2, dpAvx512 };

// The paths that this processor can run, the portable one first and the fastest last.
const std::vector<TDrawPath>& AvailableDrawPaths();

// The last of the available paths.
TDrawPath FastestDrawPath();

// The name of a path in QUILEM_DRAW_PATH: "plain", "avx2" or "avx512".
std::string_view DrawPathName(TDrawPath path);

// A value of QUILEM_DRAW_PATH that names no path, or a path that this processor cannot run.
class EDrawPathRefused : public EError {
public:
    using EError::EError;
};

// The path that a value of QUILEM_DRAW_PATH names; throws EDrawPathRefused when it names none,
// or one that is not available.
TDrawPath DrawPathNamed(std::string_view name);

// The path that the draws of BuildPool and DrawLetters take: the fastest, unless
// UseDrawPath or ChooseDrawPathFromEnvironment chose another.
TDrawPath ActiveDrawPath();

// Makes `path`, which must be one of the available ones, the active path; for the start of a
// program or between runs, never during one.
void UseDrawPath(TDrawPath path);

// Reads QUILEM_DRAW_PATH once, at the program's start, before any run: unset or empty leaves
// the fastest path. Throws EDrawPathRefused, and keeps the fastest path, for a value that
// DrawPathNamed refuses.
void ChooseDrawPathFromEnvironment();
