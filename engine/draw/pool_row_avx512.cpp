// Compiled for any x86-64, and empty elsewhere: only the function marked for AVX-512 uses it,
// and it runs only on a processor that has it.
//
// The pools of sixteen records at once, by the steps of the AVX2 row loop (pool_row_avx2.cpp)
// in vectors of twice the lanes.

#include "engine/draw/draw_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <cstdint>
#include <immintrin.h>

#include "engine/draw/pool_row_transpose.h"
#include "engine/draw/pool_tables.h"

#define QUILEM_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))

namespace {

// The masked forms below, with every lane set, stand for the plain intrinsics, which trip g++
// 12's uninitialised-value warning on their unused pass-through operand.
constexpr __mmask8 kAll = 0xFF;

} // namespace

QUILEM_AVX512 void BuildPoolRowWithinLimitAvx512(const TComposition& composition, bool rna, const std::uint32_t* states,
                                                 char* pools) {
    constexpr std::size_t kLanes = kPoolRowAvx512;
    const __m512i start = _mm512_loadu_si512(states);
    const std::uint32_t a = composition.a;
    const std::uint32_t ac = a + composition.c;
    const std::uint32_t acg = ac + composition.g;
    __m512i endA = _mm512_set1_epi32(static_cast<int>(a));
    __m512i endAc = _mm512_set1_epi32(static_cast<int>(ac));
    __m512i endAcg = _mm512_set1_epi32(static_cast<int>(acg));
    const __m512i letters = _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_setr_epi8('a', 'c', 'g', rna ? 'u' : 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i threes = _mm512_set1_epi32(0x03030303);
    const __m512i one = _mm512_set1_epi32(1);
    alignas(64) std::array<std::array<std::uint32_t, kLanes>, kPoolRowWords> words;
    for (std::size_t w = 0; w < kPoolSize / 4; ++w) {
        __m512i word = _mm512_setzero_si512();
#pragma GCC unroll 4
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t j = 4 * w + i;
            const __m512i state = _mm512_add_epi32(
                _mm512_mullo_epi32(start, _mm512_set1_epi32(static_cast<int>(kPoolTables.Multiplier[j]))),
                _mm512_set1_epi32(static_cast<int>(kPoolTables.Increment[j])));
            const __m512i bound = _mm512_set1_epi32(static_cast<int>(kPoolTables.Bound[j]));
            const __m512i even = _mm512_maskz_srli_epi64(kAll, _mm512_maskz_mul_epu32(kAll, state, bound), 32);
            const __m512i odd = _mm512_maskz_mul_epu32(kAll, _mm512_maskz_srli_epi64(kAll, state, 32), bound);
            const __m512i draw = _mm512_mask_blend_epi32(0xAAAA, even, odd);
            const __mmask16 aboveA = _mm512_cmpgt_epi32_mask(endA, draw);
            const __mmask16 aboveAc = _mm512_cmpgt_epi32_mask(endAc, draw);
            const __mmask16 aboveAcg = _mm512_cmpgt_epi32_mask(endAcg, draw);
            endA = _mm512_mask_sub_epi32(endA, aboveA, endA, one);
            endAc = _mm512_mask_sub_epi32(endAc, aboveAc, endAc, one);
            endAcg = _mm512_mask_sub_epi32(endAcg, aboveAcg, endAcg, one);
            __m512i minusAbove = _mm512_maskz_sub_epi32(aboveA, _mm512_setzero_si512(), one);
            minusAbove = _mm512_mask_sub_epi32(minusAbove, aboveAc, minusAbove, one);
            minusAbove = _mm512_mask_sub_epi32(minusAbove, aboveAcg, minusAbove, one);
            word = _mm512_add_epi32(word, _mm512_maskz_slli_epi32(0xFFFF, minusAbove, static_cast<unsigned>(8 * i)));
        }
        word = _mm512_shuffle_epi8(letters, _mm512_add_epi32(word, threes));
        _mm512_store_si512(words[w].data(), word);
    }
    TransposePoolColumnsAvx2(words[0].data(), kLanes, pools);
    TransposePoolColumnsAvx2(words[0].data() + kLanes / 2, kLanes, pools + kLanes / 2 * kPoolSize);
}

#endif
