// Compiled for any x86-64, and empty elsewhere: only the function marked for AVX2 uses it, and
// it runs only on a processor that has it.

#include "engine/stage/byte_count_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <immintrin.h>

#define QUILEM_AVX2 __attribute__((target("avx2")))

namespace {

// Byte counters of a candidate overflow after 255 steps; they are added into 64-bit sums then.
constexpr std::size_t kStepsPerSum = 255;

QUILEM_AVX2 std::uint64_t SumOfBytes(__m256i counters) {
    const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
    return static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                      _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
}

} // namespace

QUILEM_AVX2 void CountBytesAvx2(const unsigned char* data, std::size_t size, std::uint32_t* counts) {
    const std::size_t sample = size < kCountSample ? size : kCountSample;
    CountBytesPortable(data, sample, counts);
    std::array<unsigned char, kCountCandidates> candidates;
    CountCandidates(counts, candidates.data());
    __m256i values[kCountCandidates];
    for (std::size_t k = 0; k < kCountCandidates; ++k)
        values[k] = _mm256_set1_epi8(static_cast<char>(candidates[k]));
    // The candidates are distinct values; a byte that matches none of them is counted alone.

    std::array<std::uint64_t, kCountCandidates> totals{};
    std::size_t i = sample;
    while (i + 32 <= size) {
        __m256i counters[kCountCandidates];
        for (auto& counter : counters)
            counter = _mm256_setzero_si256();
        for (std::size_t step = 0; step < kStepsPerSum && i + 32 <= size; ++step, i += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
            __m256i matched = _mm256_setzero_si256();
#pragma GCC unroll 8
            for (std::size_t k = 0; k < kCountCandidates; ++k) {
                const __m256i equal = _mm256_cmpeq_epi8(bytes, values[k]);
                counters[k] = _mm256_sub_epi8(counters[k], equal);
                matched = _mm256_or_si256(matched, equal);
            }
            auto others = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(matched));
            while (others != 0) {
                ++counts[data[i + static_cast<std::size_t>(__builtin_ctz(others))]];
                others &= others - 1;
            }
        }
        for (std::size_t k = 0; k < kCountCandidates; ++k)
            totals[k] += SumOfBytes(counters[k]);
    }
    for (std::size_t k = 0; k < kCountCandidates; ++k)
        counts[candidates[k]] += static_cast<std::uint32_t>(totals[k]);
    CountBytesPortable(data + i, size - i, counts);
}

#endif
