// Compiled for any x86-64, and empty elsewhere: only the function marked for AVX-512 uses it,
// and it runs only on a processor of the AVX-512 draw path, which has AVX-512 BW.

#include "engine/stage/byte_count_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <immintrin.h>

#define QUILEM_AVX512 __attribute__((target("avx512f,avx512bw,popcnt")))

QUILEM_AVX512 void CountBytesAvx512(const unsigned char* data, std::size_t size, std::uint32_t* counts) {
    const std::size_t sample = size < kCountSample ? size : kCountSample;
    CountBytesPortable(data, sample, counts);
    std::array<unsigned char, kCountCandidates> candidates;
    CountCandidates(counts, candidates.data());
    __m512i values[kCountCandidates];
    for (std::size_t k = 0; k < kCountCandidates; ++k)
        values[k] = _mm512_set1_epi8(static_cast<char>(candidates[k]));

    // The candidates are distinct values; a byte that matches none of them is counted alone.
    std::array<std::uint64_t, kCountCandidates> totals{};
    std::size_t i = sample;
    for (; i + 64 <= size; i += 64) {
        const __m512i bytes = _mm512_loadu_si512(data + i);
        std::uint64_t matched = 0;
#pragma GCC unroll 8
        for (std::size_t k = 0; k < kCountCandidates; ++k) {
            const std::uint64_t equal = _mm512_cmpeq_epi8_mask(bytes, values[k]);
            totals[k] += static_cast<std::uint64_t>(__builtin_popcountll(equal));
            matched |= equal;
        }
        std::uint64_t others = ~matched;
        while (others != 0) {
            ++counts[data[i + static_cast<std::size_t>(__builtin_ctzll(others))]];
            others &= others - 1;
        }
    }
    for (std::size_t k = 0; k < kCountCandidates; ++k)
        counts[candidates[k]] += static_cast<std::uint32_t>(totals[k]);
    CountBytesPortable(data + i, size - i, counts);
}

#endif
