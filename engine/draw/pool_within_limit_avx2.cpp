// Compiled for any x86-64, and empty elsewhere: only the functions marked for AVX2 use it,
// and they run only on a processor that has it. The loops over a fixed number of vectors are
// unrolled by pragma: -O2 would leave them rolled and keep the vectors in memory.
//
// The pool in blocks of eight draws, of which only the blocks wait on one another. Within a
// block each draw's slot becomes the slot that its letter held when the block began (a draw
// skips the slots that the block's earlier draws took). A boundary of the draw area then moves
// down by the number of the block's slots below it, and a draw's letter follows from the
// number of boundaries above its slot.

#include "engine/draw/draw_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "engine/draw/pool_tables.h"

#define QUILEM_AVX2 __attribute__((target("avx2")))

namespace {

QUILEM_AVX2 inline __m256i Load(const void* p) {
    return _mm256_load_si256(static_cast<const __m256i*>(p));
}

// The draws of steps 8v to 8v + 7, as 32-bit values.
QUILEM_AVX2 inline __m256i Draws(__m256i start, std::size_t v) {
    const __m256i states = _mm256_add_epi32(_mm256_mullo_epi32(start, Load(&kPoolTables.Multiplier[8 * v])),
                                            Load(&kPoolTables.Increment[8 * v]));
    const __m256i bounds = Load(&kPoolTables.Bound[8 * v]);
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(states, bounds), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(states, 32), _mm256_srli_epi64(bounds, 32));
    return _mm256_blend_epi32(even, odd, 0xAA);
}

QUILEM_AVX2 inline __m256i DrawsOrNone(__m256i start, std::size_t v) {
    return v < kPoolDrawVectors ? Draws(start, v) : _mm256_setzero_si256();
}

} // namespace

QUILEM_AVX2 void BuildPoolWithinLimitAvx2(const TComposition& composition, bool rna, std::uint32_t state, char* pool) {
    // The draws as bytes in step order; packing interleaves the 128-bit halves, which vpermd
    // puts back.
    const __m256i start = _mm256_set1_epi32(static_cast<int>(state));
    const __m256i halves = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    __m256i draws[4];
    __m256i slots[4];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < 4; ++q) {
        const std::size_t v = 4 * q;
        const __m256i words01 = _mm256_packus_epi32(DrawsOrNone(start, v), DrawsOrNone(start, v + 1));
        const __m256i words23 = _mm256_packus_epi32(DrawsOrNone(start, v + 2), DrawsOrNone(start, v + 3));
        draws[q] = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words01, words23), halves);
        slots[q] = draws[q];
    }

    // Going back from a block's last draw, every later draw whose slot is at or above draw j's
    // moves up by one. All values stay below 128, so signed bytes compare them.
    const __m256i one = _mm256_set1_epi8(1);
#pragma GCC unroll 4
    for (__m256i& d : draws)
        d = _mm256_sub_epi8(d, one);
#pragma GCC unroll 7
    for (std::size_t j = kPoolBlock - 1; j-- > 0;) { // kPoolBlock - 2 down to 0
        const __m256i stepOf = Load(kPoolTables.StepOf[j].data());
        const __m256i later = Load(kPoolTables.Later[j].data());
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 4; ++q) {
            const __m256i above = _mm256_cmpgt_epi8(slots[q], _mm256_shuffle_epi8(draws[q], stepOf));
            slots[q] = _mm256_sub_epi8(slots[q], _mm256_and_si256(above, later));
        }
    }
    alignas(32) std::array<std::uint8_t, kPoolSteps> blockSlots;
#pragma GCC unroll 4
    for (std::size_t q = 0; q < 4; ++q)
        _mm256_store_si256(reinterpret_cast<__m256i*>(&blockSlots[32 * q]), slots[q]);

    // The three boundaries, each over the eight bytes of a 64-bit lane: below them lie the
    // a's; the a's and c's; the a's, c's and g's. The fourth lane lies below every slot.
    constexpr std::uint64_t kBytes = 0x0101010101010101;
    const std::uint64_t a = composition.a;
    const std::uint64_t ac = a + composition.c;
    const std::uint64_t acg = ac + composition.g;
    __m256i ends = _mm256_setr_epi64x(static_cast<long long>(kBytes * a), static_cast<long long>(kBytes * ac),
                                      static_cast<long long>(kBytes * acg), 0);
    const __m256i letters = _mm256_setr_epi8(rna ? 'u' : 't', 'g', 'c', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                             rna ? 'u' : 't', 'g', 'c', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i firstByte = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8, //
                                               0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
    const __m256i zero = _mm256_setzero_si256();
    // The letters go out four blocks at a time: each block leaves -1 in a lane for every
    // boundary above a slot (the fourth lane never has one), and a transpose of four blocks
    // adds up their lanes at once. Three boundaries above a slot make an a, none a t.
    alignas(32) std::array<char, kPoolBlocks4 * kPoolBlock> out;
#pragma GCC unroll 4
    for (std::size_t group = 0; group < kPoolBlocks4 / 4; ++group) {
        __m256i below[4];
#pragma GCC unroll 4
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t b = 4 * group + i;
            if (b >= kPoolBlocks) {
                below[i] = zero;
                continue;
            }
            std::int64_t block;
            std::memcpy(&block, &blockSlots[kPoolBlock * b], sizeof block);
            below[i] = _mm256_cmpgt_epi8(ends, _mm256_set1_epi64x(block));
            // psadbw adds up a lane's eight bytes: 255 times the number of slots below the
            // boundary, whose low byte is minus that number.
            ends = _mm256_add_epi8(ends, _mm256_shuffle_epi8(_mm256_sad_epu8(below[i], zero), firstByte));
        }
        // Lanes 0 + 1 and 2 + 3 of each block, then the two sums, in block order.
        const __m256i first =
            _mm256_add_epi8(_mm256_unpacklo_epi64(below[0], below[1]), _mm256_unpackhi_epi64(below[0], below[1]));
        const __m256i second =
            _mm256_add_epi8(_mm256_unpacklo_epi64(below[2], below[3]), _mm256_unpackhi_epi64(below[2], below[3]));
        const __m256i above = _mm256_add_epi8(_mm256_permute2x128_si256(first, second, 0x20),
                                              _mm256_permute2x128_si256(first, second, 0x31));
        _mm256_store_si256(reinterpret_cast<__m256i*>(&out[32 * group]),
                           _mm256_shuffle_epi8(letters, _mm256_abs_epi8(above)));
    }
    std::memcpy(pool, out.data(), kPoolSize);
}

#endif
