// Compiled for any x86-64, and empty elsewhere: only the functions marked for AVX-512 use it,
// and they run only on a processor that has it. The loops over a fixed number of vectors are
// unrolled by pragma: -O2 would leave them rolled and keep the vectors in memory.

#include "engine/draw/draw_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <cstdint>
#include <immintrin.h>

#include "engine/random/random_jump.h"

#define QUILEM_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

// 64 letters a step: eight vectors of eight 64-bit lanes, each lane holding a state in its low
// half, which is all that the unsigned 32-bit multiply reads. Lane q of vector v draws the
// letters 8v + q, 8v + q + 64, ...
constexpr std::size_t kLanes = 64;

struct alignas(64) TLaneJumps {
    std::array<std::uint64_t, kLanes> Multiplier;
    std::array<std::uint64_t, kLanes> Increment;
};

constexpr TLaneJumps kStart = [] {
    TLaneJumps jumps{};
    for (std::size_t i = 0; i < kLanes; ++i) {
        jumps.Multiplier[i] = RandomJump(i + 1).Multiplier;
        jumps.Increment[i] = RandomJump(i + 1).Increment;
    }
    return jumps;
}();

constexpr TRandomJump kStep = RandomJump(kLanes);

// 100 * state keeps the pool position in byte 4 of each 64-bit lane. This picks those bytes of
// two vectors in lane order, the first vector's before the second's; the same 16-byte pattern
// serves each pair of vectors.
alignas(64) constexpr std::array<std::uint8_t, 64> kPositionBytes = [] {
    std::array<std::uint8_t, 64> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t r = i % 16;
        bytes[i] = static_cast<std::uint8_t>(r < 8 ? 8 * r + 4 : 64 + 8 * (r - 8) + 4);
    }
    return bytes;
}();

// The low halves of two vectors of 64-bit lanes multiplied in full. The plain intrinsic trips
// g++ 12's uninitialised-value warning on its unused pass-through operand.
QUILEM_AVX512 inline __m512i MultiplyLow(__m512i a, __m512i b) {
    return _mm512_maskz_mul_epu32(0xFF, a, b);
}

struct TConstants {
    __m512i PoolLow;
    __m512i PoolHigh;
    __m512i PositionBytes;
    __m512i Hundred;
};

// The 64 letters of the lanes' states, in order.
QUILEM_AVX512 inline __m512i Letters(const __m512i (&lanes)[8], const TConstants& k) {
    __m512i positions = _mm512_setzero_si512();
#pragma GCC unroll 4
    for (int pair = 0; pair < 4; ++pair) {
        const __m512i first = MultiplyLow(lanes[2 * pair], k.Hundred);
        const __m512i second = MultiplyLow(lanes[2 * pair + 1], k.Hundred);
        const __mmask64 part = __mmask64{0xFFFF} << (16 * pair);
        positions = _mm512_or_si512(positions, _mm512_maskz_permutex2var_epi8(part, first, k.PositionBytes, second));
    }
    // Positions are below 100, so the seven bits that vpermi2b reads reach every letter.
    return _mm512_permutex2var_epi8(k.PoolLow, positions, k.PoolHigh);
}

} // namespace

QUILEM_AVX512 void DrawLettersAvx512(const char* pool, std::uint32_t state, char* out, std::size_t count) {
    const TConstants k{
        _mm512_loadu_si512(pool),
        _mm512_maskz_loadu_epi8((__mmask64{1} << 36) - 1, pool + 64),
        _mm512_load_si512(kPositionBytes.data()),
        _mm512_set1_epi64(100),
    };
    const __m512i stepMultiplier = _mm512_set1_epi64(kStep.Multiplier);
    const __m512i stepIncrement = _mm512_set1_epi64(kStep.Increment);
    const __m512i start = _mm512_set1_epi64(state);
    __m512i lanes[8];
#pragma GCC unroll 8
    for (std::size_t v = 0; v < 8; ++v)
        lanes[v] = _mm512_add_epi64(MultiplyLow(start, _mm512_load_si512(&kStart.Multiplier[8 * v])),
                                    _mm512_load_si512(&kStart.Increment[8 * v]));
    for (; count >= kLanes; count -= kLanes, out += kLanes) {
        _mm512_storeu_si512(out, Letters(lanes, k));
#pragma GCC unroll 8
        for (__m512i& lane : lanes)
            lane = _mm512_add_epi64(MultiplyLow(lane, stepMultiplier), stepIncrement);
    }
    if (count > 0)
        _mm512_mask_storeu_epi8(out, (__mmask64{1} << count) - 1, Letters(lanes, k));
}

#endif
