#pragma once

// The loops behind CountBytes, one per vector unit; each adds the counts of `size` bytes at
// `data` to `counts`. The vector ones may be called only on a processor that has their unit.

#include <cstddef>
#include <cstdint>

#include "engine/draw/draw_kernels.h"

void CountBytesPortable(const unsigned char* data, std::size_t size, std::uint32_t* counts);
#if QUILEM_X86_DRAWS
void CountBytesAvx2(const unsigned char* data, std::size_t size, std::uint32_t* counts);
void CountBytesAvx512(const unsigned char* data, std::size_t size, std::uint32_t* counts);
#endif

// The vector loops compare every byte with the few values that a sample from the start shows
// most often, and count one at a time only the bytes that match none of them: text of a few
// distinct bytes goes at vector speed, and any other text is still counted exactly.
inline constexpr std::size_t kCountSample = 1024;
inline constexpr std::size_t kCountCandidates = 8;

// The kCountCandidates distinct values that occur most often in `counts` (ties to the smaller value).
void CountCandidates(const std::uint32_t* counts, unsigned char* candidates);
