#pragma once

// The loops behind DrawLettersWith, one per vector unit. Each writes pool[(100 * s) >> 32] for
// the `count` states s that follow `state`, in order, and leaves the state itself to the
// caller. `pool` holds 100 letters. The vector ones may be called only on a processor that has
// their unit.

#include <cstddef>
#include <cstdint>

void DrawLettersScalar(const char* pool, std::uint32_t state, char* out, std::size_t count);
void DrawLettersAvx2(const char* pool, std::uint32_t state, char* out, std::size_t count);
void DrawLettersAvx512(const char* pool, std::uint32_t state, char* out, std::size_t count);
