// The pool's loop for the portable path on x86-64, whose every processor has SSE2.

#include "engine/draw/draw_kernels.h"

#if QUILEM_X86_DRAWS

#include <array>
#include <cstdint>
#include <emmintrin.h>

#include "engine/random/random_jump.h"

void BuildPoolWithinLimitSse2(const TComposition& composition, bool rna, std::uint32_t state, char* pool) {
    // Four interleaved chains of states keep the multiplier busy.
    constexpr std::uint32_t kChains = 4;
    static constexpr TRandomJump kStep = RandomJump(kChains);
    static constexpr std::array<TRandomJump, kChains> kStart{RandomJump(1), RandomJump(2), RandomJump(3),
                                                             RandomJump(4)};
    std::array<std::uint32_t, kChains> states{};
    for (std::uint32_t j = 0; j < kChains; ++j)
        states[j] = kStart[j].Apply(state);

    // Where the blocks of a's, c's and g's of the draw area end; the fourth lane ends beyond
    // every draw. A draw r takes the letter of the first block that ends beyond r, and that
    // block and every later one end one slot earlier afterwards. So the lanes that end beyond
    // r, as a mask, name the letter, and adding the comparison (-1 or 0) moves the ends.
    __m128i ends = _mm_setr_epi32(composition.a, composition.a + composition.c,
                                  composition.a + composition.c + composition.g, kPoolSize + 1);
    std::array<char, 16> letterOfMask{};
    letterOfMask[0b1111] = 'a';
    letterOfMask[0b1110] = 'c';
    letterOfMask[0b1100] = 'g';
    letterOfMask[0b1000] = rna ? 'u' : 't';

    for (std::uint32_t i = 0; i < kPoolSize; i += kChains) {
#pragma GCC unroll 4
        for (std::uint32_t j = 0; j < kChains; ++j) {
            const std::uint64_t bound = kPoolSize - i - j;
            const auto r = static_cast<std::int32_t>((bound * states[j]) >> 32);
            states[j] = kStep.Apply(states[j]);
            const __m128i beyond = _mm_cmpgt_epi32(ends, _mm_set1_epi32(r));
            // The mask holds four bits, 0 to 15: it indexes the table as it is.
            pool[i + j] = letterOfMask[static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(beyond)))];
            ends = _mm_add_epi32(ends, beyond);
        }
    }
}

#endif
