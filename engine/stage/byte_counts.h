#pragma once

// How often each byte value occurs in a stretch of bytes: the first pass of the literal
// deflate coder, on the vector unit of the active draw path (engine/draw/draw_path.h), so that
// QUILEM_DRAW_PATH forces it too. Every path gives the same counts.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/draw/draw_path.h"

using TByteCounts = std::array<std::uint32_t, 256>;

// The counts of `data`, at most 2^32 - 1 bytes, on `path`, which this processor must run.
TByteCounts CountBytes(std::string_view data, TDrawPath path);

// On the active draw path.
TByteCounts CountBytes(std::string_view data);
