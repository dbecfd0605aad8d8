// Compiled for any x86-64, and empty elsewhere: only the functions marked for AVX2 use it,
// and they run only on a processor that has it. The loops over a fixed number of vectors are
// unrolled by pragma: -O2 would leave them rolled and keep the vectors in memory.

#include "engine/draw/draw_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "engine/random/random_jump.h"

#define QUILEM_AVX2 __attribute__((target("avx2")))

namespace {

// 32 letters a step: eight vectors of four 64-bit lanes, each lane holding a state in its low
// half, which is all that the unsigned 32-bit multiply reads.
constexpr std::size_t kVectors = 8;
constexpr std::size_t kLanes = 32;

// Where the letter of lane q of vector v lands once the pool positions of the eight vectors
// are interleaved in pairs and packed to bytes within each 128-bit half (see Letters).
constexpr std::size_t LetterOf(std::size_t v, std::size_t q) {
    return 16 * (q >> 1) + 4 * (v >> 1) + 2 * (q & 1) + (v & 1);
}

struct alignas(32) TLaneJumps {
    std::array<std::uint64_t, kLanes> Multiplier;
    std::array<std::uint64_t, kLanes> Increment;
};

constexpr TLaneJumps kStart = [] {
    TLaneJumps jumps{};
    for (std::size_t v = 0; v < kVectors; ++v)
        for (std::size_t q = 0; q < 4; ++q) {
            const TRandomJump jump = RandomJump(LetterOf(v, q) + 1);
            jumps.Multiplier[4 * v + q] = jump.Multiplier;
            jumps.Increment[4 * v + q] = jump.Increment;
        }
    return jumps;
}();

constexpr TRandomJump kStep = RandomJump(kLanes);
constexpr TRandomJump kOneDraw = RandomJump(1);
static_assert(LetterOf(0, 0) == 0, "the first lane draws the first letter of a step");
// Fewer letters than this at the end are drawn one at a time.
constexpr std::size_t kScalarTail = 8;

// vpshufb looks up 16 bytes. Table k holds pool[16k..16k+15] xor pool[16k-16..16k-1]: looking
// up position - 16j in every table j, where a negative byte gives 0, leaves the xor of the
// tables up to position / 16, which is the pool's letter.
constexpr std::size_t kTables = 7;

struct TConstants {
    __m256i Tables[kTables];
    __m256i Hundred;
};

QUILEM_AVX2 inline TConstants Constants(const char* pool) {
    TConstants k{};
    __m128i previous = _mm_setzero_si128();
#pragma GCC unroll 8
    for (std::size_t t = 0; t < kTables; ++t) {
        __m128i part;
        if (t + 1 < kTables) {
            part = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pool + 16 * t));
        } else {
            std::int32_t last = 0; // the pool's last four letters
            std::memcpy(&last, pool + 16 * t, sizeof last);
            part = _mm_cvtsi32_si128(last);
        }
        k.Tables[t] = _mm256_broadcastsi128_si256(_mm_xor_si128(part, previous));
        previous = part;
    }
    k.Hundred = _mm256_set1_epi64x(100);
    return k;
}

// The 32 letters of the lanes' states, in order.
QUILEM_AVX2 inline __m256i Letters(const __m256i (&lanes)[kVectors], const TConstants& k) {
    // 100 * state keeps the pool position in the upper half of each 64-bit lane; pairs of
    // vectors interleave into 32-bit positions, which pack to bytes.
    __m256i pairs[4];
#pragma GCC unroll 4
    for (std::size_t p = 0; p < 4; ++p) {
        const __m256i first = _mm256_srli_epi64(_mm256_mul_epu32(lanes[2 * p], k.Hundred), 32);
        const __m256i second = _mm256_mul_epu32(lanes[2 * p + 1], k.Hundred);
        pairs[p] = _mm256_blend_epi32(first, second, 0xAA);
    }
    __m256i positions =
        _mm256_packus_epi16(_mm256_packus_epi32(pairs[0], pairs[1]), _mm256_packus_epi32(pairs[2], pairs[3]));
    const __m256i sixteen = _mm256_set1_epi8(16);
    __m256i letters = _mm256_shuffle_epi8(k.Tables[0], positions);
#pragma GCC unroll 8
    for (std::size_t t = 1; t < kTables; ++t) {
        positions = _mm256_sub_epi8(positions, sixteen);
        letters = _mm256_xor_si256(letters, _mm256_shuffle_epi8(k.Tables[t], positions));
    }
    return letters;
}

} // namespace

QUILEM_AVX2 void DrawLettersAvx2(const char* pool, std::uint32_t state, char* out, std::size_t count) {
    const TConstants k = Constants(pool);
    const __m256i stepMultiplier = _mm256_set1_epi64x(kStep.Multiplier);
    const __m256i stepIncrement = _mm256_set1_epi64x(kStep.Increment);
    const __m256i start = _mm256_set1_epi64x(state);
    __m256i lanes[kVectors];
#pragma GCC unroll 8
    for (std::size_t v = 0; v < kVectors; ++v)
        lanes[v] = _mm256_add_epi64(
            _mm256_mul_epu32(start, _mm256_load_si256(reinterpret_cast<const __m256i*>(&kStart.Multiplier[4 * v]))),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(&kStart.Increment[4 * v])));
    for (; count >= kLanes; count -= kLanes, out += kLanes) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), Letters(lanes, k));
#pragma GCC unroll 8
        for (__m256i& lane : lanes)
            lane = _mm256_add_epi64(_mm256_mul_epu32(lane, stepMultiplier), stepIncrement);
    }
    if (count > 0 && count < kScalarTail) {
        // A few letters one at a time from the first lane, whose state is the next letter's
        // draw, cost less than a whole step of the lanes.
        std::uint32_t next = static_cast<std::uint32_t>(_mm256_cvtsi256_si32(lanes[0]));
        for (std::size_t i = 0; i < count; ++i, next = kOneDraw.Apply(next))
            out[i] = pool[(std::uint64_t{next} * kPoolSize) >> 32];
        return;
    }
    if (count > 0) {
        alignas(32) char last[kLanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(last), Letters(lanes, k));
        std::memcpy(out, last, count);
    }
}

#endif
