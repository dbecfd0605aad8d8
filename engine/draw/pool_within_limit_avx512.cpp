// Compiled for any x86-64, and empty elsewhere: only the function marked for AVX-512 uses it,
// and it runs only on a processor that has it.
//
// The pools of two records at once, one in each 256-bit half of the vectors, by the steps of
// the AVX2 loop (pool_within_limit_avx2.cpp). One pool has a chain of blocks that 512-bit
// vectors cannot shorten; two pools side by side make the same number of instructions for
// twice the work.

#include "engine/draw/draw_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "engine/draw/pool_tables.h"

#define QUILEM_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace {

// The masked forms below, with every lane set, stand for the plain intrinsics, which trip g++
// 12's uninitialised-value warning on their unused pass-through operand.
constexpr __mmask8 kAll = 0xFF;

// The AVX2 loop's tables with every 256-bit row twice, once for each pool: a load each.
struct alignas(64) TPairTables {
    std::array<std::uint32_t, 2 * kPoolSteps> Multiplier;
    std::array<std::uint32_t, 2 * kPoolSteps> Increment;
    std::array<std::uint32_t, 2 * kPoolSteps> Bound;
    std::array<std::uint32_t, 2 * kPoolSteps> OddBound; // the odd steps' bounds in the even places
    std::array<std::array<std::uint8_t, 64>, kPoolBlock> StepOf;
    std::array<std::array<std::uint8_t, 64>, kPoolBlock> Later;
};

constexpr TPairTables kPairTables = [] {
    TPairTables t{};
    for (std::size_t i = 0; i < 2 * kPoolSteps; ++i) {
        const std::size_t step = i / 16 * 8 + i % 8;
        t.Multiplier[i] = kPoolTables.Multiplier[step];
        t.Increment[i] = kPoolTables.Increment[step];
        t.Bound[i] = kPoolTables.Bound[step];
        t.OddBound[i] = i % 2 == 0 ? kPoolTables.Bound[step + 1] : 0;
    }
    for (std::size_t j = 0; j < kPoolBlock; ++j)
        for (std::size_t i = 0; i < 64; ++i) {
            t.StepOf[j][i] = kPoolTables.StepOf[j][i % 32];
            t.Later[j][i] = kPoolTables.Later[j][i % 32];
        }
    return t;
}();

QUILEM_AVX512 inline __m512i Load(const void* p) {
    return _mm512_load_si512(p);
}

QUILEM_AVX512 inline __m512i High32(__m512i v) {
    return _mm512_maskz_srli_epi64(kAll, v, 32);
}

QUILEM_AVX512 inline __m512i MultiplyLow(__m512i a, __m512i b) {
    return _mm512_maskz_mul_epu32(kAll, a, b);
}

// The draws of steps 8v to 8v + 7 of both pools, as 32-bit values.
QUILEM_AVX512 inline __m512i Draws(__m512i starts, std::size_t v) {
    if (v >= kPoolDrawVectors)
        return _mm512_setzero_si512();
    const __m512i states = _mm512_add_epi32(_mm512_mullo_epi32(starts, Load(&kPairTables.Multiplier[16 * v])),
                                            Load(&kPairTables.Increment[16 * v]));
    const __m512i bounds = Load(&kPairTables.Bound[16 * v]);
    const __m512i even = High32(MultiplyLow(states, bounds));
    const __m512i odd = MultiplyLow(High32(states), Load(&kPairTables.OddBound[16 * v]));
    return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

} // namespace

QUILEM_AVX512 void BuildPoolPairWithinLimitAvx512(const TComposition& composition, bool rna, std::uint32_t firstState,
                                                  std::uint32_t secondState, char* firstPool, char* secondPool) {
    const __m512i starts = _mm512_maskz_inserti64x4(kAll, _mm512_set1_epi32(static_cast<int>(firstState)),
                                                    _mm256_set1_epi32(static_cast<int>(secondState)), 1);
    // Packing interleaves the 128-bit lanes of each half, which vpermd puts back.
    const __m512i halves = _mm512_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    __m512i draws[4];
    __m512i slots[4];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < 4; ++q) {
        const std::size_t v = 4 * q;
        const __m512i words01 = _mm512_packus_epi32(Draws(starts, v), Draws(starts, v + 1));
        const __m512i words23 = _mm512_packus_epi32(Draws(starts, v + 2), Draws(starts, v + 3));
        draws[q] = _mm512_maskz_permutexvar_epi32(0xFFFF, halves, _mm512_packus_epi16(words01, words23));
        slots[q] = draws[q];
    }

    const __m512i one = _mm512_set1_epi8(1);
#pragma GCC unroll 4
    for (__m512i& d : draws)
        d = _mm512_sub_epi8(d, one);
#pragma GCC unroll 7
    for (std::size_t j = kPoolBlock - 1; j-- > 0;) { // kPoolBlock - 2 down to 0
        const __m512i stepOf = Load(kPairTables.StepOf[j].data());
        const __mmask64 later = _mm512_movepi8_mask(Load(kPairTables.Later[j].data()));
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 4; ++q) {
            const __mmask64 above = _mm512_cmpgt_epi8_mask(slots[q], _mm512_shuffle_epi8(draws[q], stepOf));
            slots[q] = _mm512_mask_add_epi8(slots[q], above & later, slots[q], one);
        }
    }
    // Each vector now holds 32 steps of the first pool, then the same 32 of the second.

    constexpr std::uint64_t kBytes = 0x0101010101010101;
    const std::uint64_t a = composition.a;
    const std::uint64_t ac = a + composition.c;
    const std::uint64_t acg = ac + composition.g;
    const __m512i endsOfOne = _mm512_setr_epi64(static_cast<long long>(kBytes * a), static_cast<long long>(kBytes * ac),
                                                static_cast<long long>(kBytes * acg), 0, 0, 0, 0, 0);
    __m512i ends = _mm512_maskz_permutexvar_epi64(kAll, _mm512_setr_epi64(0, 1, 2, 3, 0, 1, 2, 3), endsOfOne);
    const __m512i letters = _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_setr_epi8(rna ? 'u' : 't', 'g', 'c', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i firstByte =
        _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8));
    const __m512i zero = _mm512_setzero_si512();
    alignas(16) std::array<char, kPoolBlocks * kPoolBlock> firstOut;
    alignas(16) std::array<char, kPoolBlocks * kPoolBlock> secondOut;
#pragma GCC unroll 13
    for (std::size_t b = 0; b < kPoolBlocks; ++b) {
        // Block b of each pool, from the vector of its steps, over the pool's half.
        const long long k = static_cast<long long>(b % 4);
        const __m512i block = _mm512_maskz_permutexvar_epi64(
            kAll, _mm512_setr_epi64(k, k, k, k, k + 4, k + 4, k + 4, k + 4), slots[b / 4]);
        // 1 where a boundary lies above a slot of the block (every value lies in 0..100, so
        // unsigned bytes compare them); psadbw counts them in each lane.
        const __m512i below = _mm512_min_epu8(_mm512_subs_epu8(ends, block), one);
        ends = _mm512_sub_epi8(ends, _mm512_shuffle_epi8(_mm512_sad_epu8(below, zero), firstByte));
        // Lanes 0 and 4 gather the three boundaries of their pool: three above a slot make an
        // a, none a t.
        const __m512i above = _mm512_add_epi8(_mm512_add_epi8(below, _mm512_maskz_permutex_epi64(kAll, below, 0x01)),
                                              _mm512_maskz_permutex_epi64(kAll, below, 0x02));
        const __m512i chosen = _mm512_shuffle_epi8(letters, above);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&firstOut[kPoolBlock * b]),
                         _mm512_maskz_extracti32x4_epi32(0xF, chosen, 0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&secondOut[kPoolBlock * b]),
                         _mm512_maskz_extracti32x4_epi32(0xF, chosen, 2));
    }
    std::memcpy(firstPool, firstOut.data(), kPoolSize);
    std::memcpy(secondPool, secondOut.data(), kPoolSize);
}

#endif
