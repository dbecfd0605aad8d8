#pragma once

// The last step of the row loops of the pool (pool_row_avx2.cpp, pool_row_avx512.cpp): their
// words hold four letters of one pool each, a row of words for every four steps and a column
// for every pool, and the pools are the columns. For x86-64 builds only; the function runs only
// on a processor with AVX2.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "engine/vocabulary.h"

// The rows of words of a pool's 100 letters.
constexpr std::size_t kPoolRowWords = kPoolSize / 4;

// Writes the eight pools of the columns that start at `words`, whose rows lie `stride` words
// apart, to pools[0..799], 100 letters each. Eight rows at a time become eight columns by the
// usual transpose of 32-bit values, and the last row goes a word at a time.
__attribute__((target("avx2"))) inline void TransposePoolColumnsAvx2(const std::uint32_t* words, std::size_t stride,
                                                                     char* pools) {
    constexpr std::size_t kColumns = 8;
    for (std::size_t block = 0; block < kPoolRowWords / 8; ++block) {
        const std::size_t first = 8 * block;
        __m256i pairs[8];
        for (std::size_t p = 0; p < 4; ++p) {
            const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + (first + 2 * p) * stride));
            const __m256i odd =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + (first + 2 * p + 1) * stride));
            pairs[2 * p] = _mm256_unpacklo_epi32(even, odd);
            pairs[2 * p + 1] = _mm256_unpackhi_epi32(even, odd);
        }
        // Columns c and c + 4 of rows 0..3 (and of rows 4..7) in each 128-bit half.
        __m256i quads[8];
        for (std::size_t h = 0; h < 2; ++h) {
            quads[4 * h] = _mm256_unpacklo_epi64(pairs[4 * h], pairs[4 * h + 2]);
            quads[4 * h + 1] = _mm256_unpackhi_epi64(pairs[4 * h], pairs[4 * h + 2]);
            quads[4 * h + 2] = _mm256_unpacklo_epi64(pairs[4 * h + 1], pairs[4 * h + 3]);
            quads[4 * h + 3] = _mm256_unpackhi_epi64(pairs[4 * h + 1], pairs[4 * h + 3]);
        }
        for (std::size_t c = 0; c < 4; ++c) {
            const __m256i low = _mm256_permute2x128_si256(quads[c], quads[4 + c], 0x20);
            const __m256i high = _mm256_permute2x128_si256(quads[c], quads[4 + c], 0x31);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pools + c * kPoolSize + 4 * first), low);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pools + (c + 4) * kPoolSize + 4 * first), high);
        }
    }
    for (std::size_t r = kPoolRowWords / 8 * 8; r < kPoolRowWords; ++r)
        for (std::size_t c = 0; c < kColumns; ++c)
            std::memcpy(pools + c * kPoolSize + 4 * r, words + r * stride + c, 4);
}
