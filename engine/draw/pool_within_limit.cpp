#include "engine/draw/pool_within_limit.h"

#include <array>
#include <cstdint>

#include "engine/draw/draw_kernels.h"
#include "engine/random/random_jump.h"

// No value can pass 100 when four of them, none negative, add up to 100.
bool IsWithinLimit(const TComposition& composition) {
    return unsigned{composition.a} + composition.c + composition.g + composition.t == kPoolSize;
}

TPool BuildPoolWithinLimitWith(TDrawPath path, const TComposition& composition, bool rna, TRandomSource& source) {
    const std::uint32_t state = source.State();
    TPool pool;
#if QUILEM_X86_DRAWS
    // 512-bit vectors would not shorten the pool's chain of blocks (see the AVX2 loop).
    if (path == dpPortable)
        BuildPoolWithinLimitSse2(composition, rna, state, pool.data());
    else
        BuildPoolWithinLimitAvx2(composition, rna, state, pool.data());
#else
    static_cast<void>(path); // the portable path is the only one
    BuildPoolWithinLimitPlain(composition, rna, state, pool.data());
#endif
    static constexpr TRandomJump kPoolDraws = RandomJump(kPoolSize);
    source.Seed(kPoolDraws.Apply(state));
    return pool;
}

// The rows' loops write the pools as one block of letters.
static_assert(sizeof(TPool) == kPoolSize);

std::size_t PoolRowSize(TDrawPath path) {
#if QUILEM_X86_DRAWS
    switch (path) {
    case dpAvx2:
        return kPoolRowAvx2;
    case dpAvx512:
        return kPoolRowAvx512;
    case dpPortable:
        break;
    }
#else
    static_cast<void>(path); // the portable path is the only one
#endif
    return 1;
}

void BuildPoolRowWithinLimitWith(TDrawPath path, const TComposition& composition, bool rna, const std::uint32_t* states,
                                 TPool* pools) {
#if QUILEM_X86_DRAWS
    if (path == dpAvx2) {
        BuildPoolRowWithinLimitAvx2(composition, rna, states, reinterpret_cast<char*>(pools));
        return;
    }
    if (path == dpAvx512) {
        BuildPoolRowWithinLimitAvx512(composition, rna, states, reinterpret_cast<char*>(pools));
        return;
    }
#endif
    TRandomSource source;
    source.Seed(states[0]);
    pools[0] = BuildPoolWithinLimitWith(path, composition, rna, source);
}

void BuildPoolWithinLimitPlain(const TComposition& composition, bool rna, std::uint32_t state, char* pool) {
    // Four interleaved chains of states keep the multiplier busy.
    constexpr std::uint32_t kChains = 4;
    static constexpr TRandomJump kStep = RandomJump(kChains);
    static constexpr std::array<TRandomJump, kChains> kStart{RandomJump(1), RandomJump(2), RandomJump(3),
                                                             RandomJump(4)};
    std::array<std::uint32_t, kChains> states{};
    for (std::uint32_t j = 0; j < kChains; ++j)
        states[j] = kStart[j].Apply(state);

    // Where the blocks of a's, c's and g's of the draw area end; the fourth end lies beyond
    // every draw. A draw r takes the letter of the first block that ends beyond r, and that
    // block and every later one end one slot earlier afterwards; the blocks that end beyond r
    // are always the last ones, so their number names the letter.
    std::array<std::uint32_t, 4> ends{composition.a, unsigned{composition.a} + composition.c,
                                      unsigned{composition.a} + composition.c + composition.g, kPoolSize + 1};
    const std::array<char, 5> letterOfCount{'?', rna ? 'u' : 't', 'g', 'c', 'a'};

    for (std::uint32_t i = 0; i < kPoolSize; i += kChains) {
        for (std::uint32_t j = 0; j < kChains; ++j) {
            const std::uint64_t bound = kPoolSize - i - j;
            const auto r = static_cast<std::uint32_t>((bound * states[j]) >> 32);
            states[j] = kStep.Apply(states[j]);
            std::uint32_t beyond = 0;
            for (std::uint32_t& end : ends) {
                const std::uint32_t isBeyond = end > r ? 1 : 0;
                beyond += isBeyond;
                end -= isBeyond;
            }
            pool[i + j] = letterOfCount[beyond];
        }
    }
}
