// Compiled for any x86-64, and empty elsewhere: only the function marked for AVX2 uses it, and
// it runs only on a processor that has it.
//
// The pools of eight records at once, one record in each 32-bit lane, by the steps of the
// plain loop (BuildPoolWithinLimitPlain): a lane's draw takes the letter of the first
// boundary above it and moves that boundary and every later one down by one. One pool is a
// chain of 100 such steps; eight lanes side by side make them for the cost of one, where the
// block loop of one pool (pool_within_limit_avx2.cpp) spends most of its work on moving the
// draws of a block past one another.

#include "engine/draw/draw_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "engine/draw/pool_row_transpose.h"
#include "engine/draw/pool_tables.h"

#define QUILEM_AVX2 __attribute__((target("avx2")))

namespace {

// The draws of the pool's steps, each value in all eight lanes: read as operands of the
// multiplies and the add, where values of 32 bits would each take a broadcast of its own.
struct alignas(32) TRowSteps {
    using TRow = std::array<std::uint32_t, kPoolRowAvx2>;
    std::array<TRow, kPoolSize> Multiplier;
    std::array<TRow, kPoolSize> Increment;
    std::array<TRow, kPoolSize> Bound;
};

constexpr TRowSteps kRowSteps = [] {
    TRowSteps steps{};
    for (std::size_t j = 0; j < kPoolSize; ++j) {
        steps.Multiplier[j].fill(kPoolTables.Multiplier[j]);
        steps.Increment[j].fill(kPoolTables.Increment[j]);
        steps.Bound[j].fill(kPoolTables.Bound[j]);
    }
    return steps;
}();

QUILEM_AVX2 inline __m256i RowOf(const TRowSteps::TRow& row) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(row.data()));
}

} // namespace

QUILEM_AVX2 void BuildPoolRowWithinLimitAvx2(const TComposition& composition, bool rna, const std::uint32_t* states,
                                             char* pools) {
    constexpr std::size_t kLanes = kPoolRowAvx2;
    const __m256i start = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(states));
    const std::uint32_t a = composition.a;
    const std::uint32_t ac = a + composition.c;
    const std::uint32_t acg = ac + composition.g;
    __m256i endA = _mm256_set1_epi32(static_cast<int>(a));
    __m256i endAc = _mm256_set1_epi32(static_cast<int>(ac));
    __m256i endAcg = _mm256_set1_epi32(static_cast<int>(acg));
    // A letter's number: 0 for a, 1 for c, 2 for g and 3 for t; the row of words holds four
    // steps in each lane's word, step 4w + i in its byte i.
    const __m256i letters = _mm256_setr_epi8('a', 'c', 'g', rna ? 'u' : 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                             'a', 'c', 'g', rna ? 'u' : 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i threes = _mm256_set1_epi32(0x03030303);
    alignas(32) std::array<std::array<std::uint32_t, kLanes>, kPoolRowWords> words;
    for (std::size_t w = 0; w < kPoolSize / 4; ++w) {
        __m256i word = _mm256_setzero_si256();
#pragma GCC unroll 4
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t j = 4 * w + i;
            const __m256i state = _mm256_add_epi32(_mm256_mullo_epi32(start, RowOf(kRowSteps.Multiplier[j])),
                                                   RowOf(kRowSteps.Increment[j]));
            const __m256i bound = RowOf(kRowSteps.Bound[j]);
            const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(state, bound), 32);
            const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(state, 32), bound);
            const __m256i draw = _mm256_blend_epi32(even, odd, 0xAA);
            // -1 where a boundary lies above the draw; the boundary then moves down by one.
            const __m256i aboveA = _mm256_cmpgt_epi32(endA, draw);
            const __m256i aboveAc = _mm256_cmpgt_epi32(endAc, draw);
            const __m256i aboveAcg = _mm256_cmpgt_epi32(endAcg, draw);
            endA = _mm256_add_epi32(endA, aboveA);
            endAc = _mm256_add_epi32(endAc, aboveAc);
            endAcg = _mm256_add_epi32(endAcg, aboveAcg);
            // Minus the number of boundaries above, 0..3; three make an a, none a t. Adding 3
            // to each byte once the word is whole gives the letters' numbers.
            const __m256i minusAbove = _mm256_add_epi32(_mm256_add_epi32(aboveA, aboveAc), aboveAcg);
            word = _mm256_add_epi32(word, _mm256_slli_epi32(minusAbove, static_cast<int>(8 * i)));
        }
        word = _mm256_shuffle_epi8(letters, _mm256_add_epi32(word, threes));
        _mm256_store_si256(reinterpret_cast<__m256i*>(words[w].data()), word);
    }
    TransposePoolColumnsAvx2(words[0].data(), kLanes, pools);
}

#endif
