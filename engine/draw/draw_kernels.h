#pragma once

// The loops behind DrawLettersWith and BuildPoolWithinLimitWith, one per vector unit. Each
// makes the draws that follow `state` and leaves the state itself to its caller. The vector
// ones may be called only on a processor that has their unit.

#include <cstddef>
#include <cstdint>

#include "engine/vocabulary.h"

// The x86-64 loops are built on x86-64 only, and not there either when the build asks for the
// plain C++ loops alone (QUILEM_PLAIN_DRAWS). Every other processor takes the plain loops.
#if defined(__x86_64__) && !defined(QUILEM_PLAIN_DRAWS)
#define QUILEM_X86_DRAWS 1
#else
#define QUILEM_X86_DRAWS 0
#endif

// Writes pool[(100 * s) >> 32] for the `count` states s that follow `state`, in order. `pool`
// holds 100 letters.
void DrawLettersPortable(const char* pool, std::uint32_t state, char* out, std::size_t count);
#if QUILEM_X86_DRAWS
void DrawLettersAvx2(const char* pool, std::uint32_t state, char* out, std::size_t count);
void DrawLettersAvx512(const char* pool, std::uint32_t state, char* out, std::size_t count);
#endif

// Writes the 100 letters of the pool of a composition within the limit, whose 100 draws follow
// `state`. The portable path takes the SSE2 loop on x86-64, whose every processor has SSE2, and
// the plain C++ loop elsewhere; the plain loop is built everywhere, so that it is tested on
// every machine.
void BuildPoolWithinLimitPlain(const TComposition& composition, bool rna, std::uint32_t state, char* pool);
#if QUILEM_X86_DRAWS
void BuildPoolWithinLimitSse2(const TComposition& composition, bool rna, std::uint32_t state, char* pool);
void BuildPoolWithinLimitAvx2(const TComposition& composition, bool rna, std::uint32_t state, char* pool);
#endif

// A row of pools at once: the pools whose draws follow states[0..n-1], 100 letters each in
// pools[0..100n-1], with n the row's size. The AVX-512 row needs AVX-512F and AVX-512BW alone.
constexpr std::size_t kPoolRowAvx2 = 32;
constexpr std::size_t kPoolRowAvx512 = 64;
#if QUILEM_X86_DRAWS
void BuildPoolRowWithinLimitAvx2(const TComposition& composition, bool rna, const std::uint32_t* states, char* pools);
void BuildPoolRowWithinLimitAvx512(const TComposition& composition, bool rna, const std::uint32_t* states, char* pools);
#endif
