// Compiled for any x86-64, and empty elsewhere: only the function marked for AVX2 uses it, and
// it runs only on a processor that has it.
//
// The pools of 32 records at once by the steps of the plain loop (BuildPoolWithinLimitPlain): a
// lane's draw takes the letter of the first boundary above it and moves that boundary and every
// later one down by one. One pool is a chain of 100 such steps. The draws need 32-bit lanes,
// eight records to a vector; but a draw and the boundaries are below 100, so the draws of four
// vectors pack into the bytes of one, and the boundaries of all 32 records move in three
// vectors of bytes, where eight records to a vector took three vectors of words for each eight.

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

// Records of the row in each vector of 32-bit lanes.
constexpr std::size_t kLanesPerVector = 8;
constexpr std::size_t kVectors = kPoolRowAvx2 / kLanesPerVector;
static_assert(kVectors == 4, "four vectors of draws pack into one of bytes");

// The draws of the pool's steps, each value in all eight lanes: read as operands of the
// multiplies and the add, where values of 32 bits would each take a broadcast of its own.
struct alignas(32) TRowSteps {
    using TRow = std::array<std::uint32_t, kLanesPerVector>;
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

// Minus the number of boundaries above the draws of step j, 0..3 in a byte for each record,
// the boundaries moved on. Byte b holds vector b / 4 % 4, lane 4 * (b / 16) + b % 4: the order
// in which the packs leave the lanes, which the unpacks in the caller undo.
QUILEM_AVX2 inline __m256i Step(const __m256i (&start)[kVectors], std::size_t j, __m256i& endA, __m256i& endAc,
                                __m256i& endAcg) {
    const __m256i multiplier = RowOf(kRowSteps.Multiplier[j]);
    const __m256i increment = RowOf(kRowSteps.Increment[j]);
    const __m256i bound = RowOf(kRowSteps.Bound[j]);
    __m256i draws[kVectors];
#pragma GCC unroll 4
    for (std::size_t v = 0; v < kVectors; ++v) {
        const __m256i state = _mm256_add_epi32(_mm256_mullo_epi32(start[v], multiplier), increment);
        const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(state, bound), 32);
        const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(state, 32), bound);
        draws[v] = _mm256_blend_epi32(even, odd, 0xAA);
    }
    const __m256i bytes =
        _mm256_packus_epi16(_mm256_packus_epi32(draws[0], draws[1]), _mm256_packus_epi32(draws[2], draws[3]));
    // -1 where a boundary lies above the draw; the boundary then moves down by one. Both are
    // below 101, so the signed compare of bytes holds.
    const __m256i aboveA = _mm256_cmpgt_epi8(endA, bytes);
    const __m256i aboveAc = _mm256_cmpgt_epi8(endAc, bytes);
    const __m256i aboveAcg = _mm256_cmpgt_epi8(endAcg, bytes);
    endA = _mm256_add_epi8(endA, aboveA);
    endAc = _mm256_add_epi8(endAc, aboveAc);
    endAcg = _mm256_add_epi8(endAcg, aboveAcg);
    return _mm256_add_epi8(_mm256_add_epi8(aboveA, aboveAc), aboveAcg);
}

} // namespace

QUILEM_AVX2 void BuildPoolRowWithinLimitAvx2(const TComposition& composition, bool rna, const std::uint32_t* states,
                                             char* pools) {
    __m256i start[kVectors];
    for (std::size_t v = 0; v < kVectors; ++v)
        start[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(states + kLanesPerVector * v));
    const int a = composition.a;
    const int ac = a + composition.c;
    const int acg = ac + composition.g;
    __m256i endA = _mm256_set1_epi8(static_cast<char>(a));
    __m256i endAc = _mm256_set1_epi8(static_cast<char>(ac));
    __m256i endAcg = _mm256_set1_epi8(static_cast<char>(acg));
    // A letter's number: 0 for a, 1 for c, 2 for g and 3 for t; three boundaries above make an
    // a, none a t.
    const __m256i letters = _mm256_setr_epi8('a', 'c', 'g', rna ? 'u' : 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                             'a', 'c', 'g', rna ? 'u' : 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i threes = _mm256_set1_epi8(3);
    // Four steps in each record's word, step 4w + i in its byte i; row w holds the words of
    // all 32 records, record r in column r.
    alignas(32) std::array<std::array<std::uint32_t, kPoolRowAvx2>, kPoolRowWords> words;
    for (std::size_t w = 0; w < kPoolRowWords; ++w) {
        const __m256i first = Step(start, 4 * w, endA, endAc, endAcg);
        const __m256i second = Step(start, 4 * w + 1, endA, endAc, endAcg);
        // Within each 128-bit half, the bytes of steps 0 and 1 in pairs, then with those of
        // steps 2 and 3 in fours: byte b of the steps becomes word 4 * (b / 16) + b % 4 of
        // vector b / 4 % 4, which is lane b % 4 + 4 * (b / 16) of that vector, so column
        // 8 * vector + lane, the record's own.
        const __m256i low = _mm256_unpacklo_epi8(first, second);
        const __m256i high = _mm256_unpackhi_epi8(first, second);
        const __m256i third = Step(start, 4 * w + 2, endA, endAc, endAcg);
        const __m256i fourth = Step(start, 4 * w + 3, endA, endAc, endAcg);
        const __m256i lowLater = _mm256_unpacklo_epi8(third, fourth);
        const __m256i highLater = _mm256_unpackhi_epi8(third, fourth);
        const __m256i quads[kVectors] = {
            _mm256_unpacklo_epi16(low, lowLater),
            _mm256_unpackhi_epi16(low, lowLater),
            _mm256_unpacklo_epi16(high, highLater),
            _mm256_unpackhi_epi16(high, highLater),
        };
#pragma GCC unroll 4
        for (std::size_t v = 0; v < kVectors; ++v)
            _mm256_store_si256(reinterpret_cast<__m256i*>(words[w].data() + kLanesPerVector * v),
                               _mm256_shuffle_epi8(letters, _mm256_add_epi8(quads[v], threes)));
    }
    for (std::size_t v = 0; v < kVectors; ++v)
        TransposePoolColumnsAvx2(words[0].data() + kLanesPerVector * v, kPoolRowAvx2,
                                 pools + kLanesPerVector * v * kPoolSize);
}

#endif
