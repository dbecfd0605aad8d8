#pragma once

// The loops behind DrawLettersWith and BuildPoolWithinLimitWith, one per vector unit. Each
// makes the draws that follow `state` and leaves the state itself to its caller. The vector
// ones may be called only on a processor that has their unit.

#include <cstddef>
#include <cstdint>

#include "engine/sequence_generator.h"

// Writes pool[(100 * s) >> 32] for the `count` states s that follow `state`, in order. `pool`
// holds 100 letters.
void DrawLettersPortable(const char* pool, std::uint32_t state, char* out, std::size_t count);
void DrawLettersAvx2(const char* pool, std::uint32_t state, char* out, std::size_t count);
void DrawLettersAvx512(const char* pool, std::uint32_t state, char* out, std::size_t count);

// Writes the 100 letters of the pool of a composition within the limit, whose 100 draws follow
// `state`.
void BuildPoolWithinLimitPortable(const TComposition& composition, bool rna, std::uint32_t state, char* pool);
void BuildPoolWithinLimitAvx2(const TComposition& composition, bool rna, std::uint32_t state, char* pool);
