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

// 32 letters a step: four vectors of eight 32-bit states. Stepped by vpmulld, the 32 states
// take four multiplies and four adds, where states in 64-bit lanes took eight vectors and
// twice that; and fewer vectors of states leave more registers to the seven tables.
constexpr std::size_t kVectors = 4;
constexpr std::size_t kLanes = 32;
constexpr std::size_t kLanesPerVector = 8;

// Where the letter of lane q of vector v lands once the pool positions of the four vectors are
// packed to bytes within each 128-bit half (see Letters): vectors 0 and 1, then 2 and 3, pack
// to words, and the two to bytes, each half holding four lanes of every vector in turn.
constexpr std::size_t LetterOf(std::size_t v, std::size_t q) {
    return 16 * (q >> 2) + 4 * v + (q & 3);
}

struct alignas(32) TLaneJumps {
    std::array<std::uint32_t, kLanes> Multiplier;
    std::array<std::uint32_t, kLanes> Increment;
};

constexpr TLaneJumps kStart = [] {
    TLaneJumps jumps{};
    for (std::size_t v = 0; v < kVectors; ++v)
        for (std::size_t q = 0; q < kLanesPerVector; ++q) {
            const TRandomJump jump = RandomJump(LetterOf(v, q) + 1);
            jumps.Multiplier[kLanesPerVector * v + q] = jump.Multiplier;
            jumps.Increment[kLanesPerVector * v + q] = jump.Increment;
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
    __m256i Sixteen;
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
    k.Hundred = _mm256_set1_epi32(100);
    k.Sixteen = _mm256_set1_epi8(16);
    return k;
}

// The 32 letters of the lanes' states, in order.
QUILEM_AVX2 inline __m256i Letters(const __m256i (&lanes)[kVectors], const TConstants& k) {
    // 100 * state has the pool position in its upper 32 bits: vpmuludq multiplies the even
    // lanes, and the odd ones once shifted down; the positions pack to bytes.
    __m256i positionsOf[kVectors];
#pragma GCC unroll 4
    for (std::size_t v = 0; v < kVectors; ++v) {
        const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(lanes[v], k.Hundred), 32);
        const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(lanes[v], 32), k.Hundred);
        positionsOf[v] = _mm256_blend_epi32(even, odd, 0xAA);
    }
    __m256i positions = _mm256_packus_epi16(_mm256_packus_epi32(positionsOf[0], positionsOf[1]),
                                            _mm256_packus_epi32(positionsOf[2], positionsOf[3]));
    // Signed saturation never acts on positions down to -96; it keeps the compiler from
    // turning the steps into six constants of their own, which short records would pay
    // for at every call.
    __m256i letters = _mm256_shuffle_epi8(k.Tables[0], positions);
#pragma GCC unroll 8
    for (std::size_t t = 1; t < kTables; ++t) {
        positions = _mm256_subs_epi8(positions, k.Sixteen);
        letters = _mm256_xor_si256(letters, _mm256_shuffle_epi8(k.Tables[t], positions));
    }
    return letters;
}

} // namespace

QUILEM_AVX2 void DrawLettersAvx2(const char* pool, std::uint32_t state, char* out, std::size_t count) {
    const TConstants k = Constants(pool);
    const __m256i stepMultiplier = _mm256_set1_epi32(static_cast<int>(kStep.Multiplier));
    const __m256i stepIncrement = _mm256_set1_epi32(static_cast<int>(kStep.Increment));
    const __m256i start = _mm256_set1_epi32(static_cast<int>(state));
    __m256i lanes[kVectors];
#pragma GCC unroll 4
    for (std::size_t v = 0; v < kVectors; ++v)
        lanes[v] = _mm256_add_epi32(
            _mm256_mullo_epi32(
                start, _mm256_load_si256(reinterpret_cast<const __m256i*>(&kStart.Multiplier[kLanesPerVector * v]))),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(&kStart.Increment[kLanesPerVector * v])));
    // One loop draws the last part step too, so that the tables live in one place: a second
    // use after the loop had the compiler keep two copies of them on the stack.
    for (; count >= kScalarTail; count -= kLanes, out += kLanes) {
        const __m256i letters = Letters(lanes, k);
        if (count < kLanes) {
            alignas(32) char last[kLanes];
            _mm256_store_si256(reinterpret_cast<__m256i*>(last), letters);
            std::memcpy(out, last, count);
            return;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), letters);
#pragma GCC unroll 4
        for (__m256i& lane : lanes)
            lane = _mm256_add_epi32(_mm256_mullo_epi32(lane, stepMultiplier), stepIncrement);
    }
    // A few letters one at a time from the first lane, whose state is the next letter's draw,
    // cost less than a whole step of the lanes.
    std::uint32_t next = static_cast<std::uint32_t>(_mm256_cvtsi256_si32(lanes[0]));
    for (std::size_t i = 0; i < count; ++i, next = kOneDraw.Apply(next))
        out[i] = pool[(std::uint64_t{next} * kPoolSize) >> 32];
}

#endif
