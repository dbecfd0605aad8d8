// Compiled for any x86-64, and empty elsewhere: only the function marked for AVX-512 uses it,
// and it runs only on a processor that has it.
//
// The pools of 64 records at once, by the steps of the AVX2 row loop (pool_row_avx2.cpp) in
// vectors of twice the lanes: four vectors of sixteen records' draws packed into one of bytes,
// whose boundaries move under masks of the compares.

#include "engine/draw/draw_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <cstdint>
#include <immintrin.h>

#include "engine/draw/pool_row_transpose.h"
#include "engine/draw/pool_tables.h"

#define QUILEM_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))

namespace {

// Records of the row in each vector of 32-bit lanes.
constexpr std::size_t kLanesPerVector = 16;
constexpr std::size_t kVectors = kPoolRowAvx512 / kLanesPerVector;
static_assert(kVectors == 4, "four vectors of draws pack into one of bytes");

// The masked forms below, with every lane set, stand for the plain intrinsics, which trip g++
// 12's uninitialised-value warning on their unused pass-through operand.
constexpr __mmask8 kAll = 0xFF;

// Minus the number of boundaries above the draws of step j, 0..3 in a byte for each record,
// the boundaries moved on. Within each 128-bit part p, byte 4v + i holds lane 4p + i of
// vector v: the order in which the packs leave the lanes, which the unpacks in the caller undo.
QUILEM_AVX512 inline __m512i Step(const __m512i (&start)[kVectors], std::size_t j, __m512i& endA, __m512i& endAc,
                                  __m512i& endAcg) {
    const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(kPoolTables.Multiplier[j]));
    const __m512i increment = _mm512_set1_epi32(static_cast<int>(kPoolTables.Increment[j]));
    const __m512i bound = _mm512_set1_epi32(static_cast<int>(kPoolTables.Bound[j]));
    __m512i draws[kVectors];
#pragma GCC unroll 4
    for (std::size_t v = 0; v < kVectors; ++v) {
        const __m512i state = _mm512_add_epi32(_mm512_mullo_epi32(start[v], multiplier), increment);
        const __m512i even = _mm512_maskz_srli_epi64(kAll, _mm512_maskz_mul_epu32(kAll, state, bound), 32);
        const __m512i odd = _mm512_maskz_mul_epu32(kAll, _mm512_maskz_srli_epi64(kAll, state, 32), bound);
        draws[v] = _mm512_mask_blend_epi32(0xAAAA, even, odd);
    }
    const __m512i bytes =
        _mm512_packus_epi16(_mm512_packus_epi32(draws[0], draws[1]), _mm512_packus_epi32(draws[2], draws[3]));
    // Set where a boundary lies above the draw; the boundary then moves down by one. Both are
    // below 101, so the signed compare of bytes holds.
    const __mmask64 aboveA = _mm512_cmpgt_epi8_mask(endA, bytes);
    const __mmask64 aboveAc = _mm512_cmpgt_epi8_mask(endAc, bytes);
    const __mmask64 aboveAcg = _mm512_cmpgt_epi8_mask(endAcg, bytes);
    const __m512i one = _mm512_set1_epi8(1);
    endA = _mm512_mask_sub_epi8(endA, aboveA, endA, one);
    endAc = _mm512_mask_sub_epi8(endAc, aboveAc, endAc, one);
    endAcg = _mm512_mask_sub_epi8(endAcg, aboveAcg, endAcg, one);
    __m512i minusAbove = _mm512_maskz_sub_epi8(aboveA, _mm512_setzero_si512(), one);
    minusAbove = _mm512_mask_sub_epi8(minusAbove, aboveAc, minusAbove, one);
    return _mm512_mask_sub_epi8(minusAbove, aboveAcg, minusAbove, one);
}

} // namespace

QUILEM_AVX512 void BuildPoolRowWithinLimitAvx512(const TComposition& composition, bool rna, const std::uint32_t* states,
                                                 char* pools) {
    __m512i start[kVectors];
    for (std::size_t v = 0; v < kVectors; ++v)
        start[v] = _mm512_loadu_si512(states + kLanesPerVector * v);
    const int a = composition.a;
    const int ac = a + composition.c;
    const int acg = ac + composition.g;
    __m512i endA = _mm512_set1_epi8(static_cast<char>(a));
    __m512i endAc = _mm512_set1_epi8(static_cast<char>(ac));
    __m512i endAcg = _mm512_set1_epi8(static_cast<char>(acg));
    const __m512i letters = _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_setr_epi8('a', 'c', 'g', rna ? 'u' : 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i threes = _mm512_set1_epi8(3);
    // Four steps in each record's word, step 4w + i in its byte i; row w holds the words of
    // all 64 records, record r in column r.
    alignas(64) std::array<std::array<std::uint32_t, kPoolRowAvx512>, kPoolRowWords> words;
    for (std::size_t w = 0; w < kPoolRowWords; ++w) {
        const __m512i first = Step(start, 4 * w, endA, endAc, endAcg);
        const __m512i second = Step(start, 4 * w + 1, endA, endAc, endAcg);
        // As in the AVX2 row, within each 128-bit part: the bytes of steps 0 and 1 in pairs,
        // then with those of steps 2 and 3 in fours, which puts lane q of vector v in word q of
        // the v-th result, column 16v + q, the record's own.
        const __m512i low = _mm512_unpacklo_epi8(first, second);
        const __m512i high = _mm512_unpackhi_epi8(first, second);
        const __m512i third = Step(start, 4 * w + 2, endA, endAc, endAcg);
        const __m512i fourth = Step(start, 4 * w + 3, endA, endAc, endAcg);
        const __m512i lowLater = _mm512_unpacklo_epi8(third, fourth);
        const __m512i highLater = _mm512_unpackhi_epi8(third, fourth);
        const __m512i quads[kVectors] = {
            _mm512_unpacklo_epi16(low, lowLater),
            _mm512_unpackhi_epi16(low, lowLater),
            _mm512_unpacklo_epi16(high, highLater),
            _mm512_unpackhi_epi16(high, highLater),
        };
#pragma GCC unroll 4
        for (std::size_t v = 0; v < kVectors; ++v)
            _mm512_store_si512(words[w].data() + kLanesPerVector * v,
                               _mm512_shuffle_epi8(letters, _mm512_add_epi8(quads[v], threes)));
    }
    constexpr std::size_t kColumns = 8; // of each transpose
    for (std::size_t c = 0; c < kPoolRowAvx512; c += kColumns)
        TransposePoolColumnsAvx2(words[0].data() + c, kPoolRowAvx512, pools + c * kPoolSize);
}

#endif
