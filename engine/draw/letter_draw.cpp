/*
 * Picks the kernel for a draw path and fills `out` with letters from a pool of them. A kernel gets
 * the random state by value and returns nothing, so the caller moves the source past the draws
 * itself. The portable kernel here needs no vector instructions.
 */
#include "engine/draw/letter_draw.h"

#include <array>
#include <cstdint>

#include "engine/draw/draw_kernels.h"
#include "engine/random/random_jump.h"

namespace {

using TKernel = void (*)(const char*, std::uint32_t, char*, std::size_t);

TKernel KernelOf(TDrawPath path) {
#if QUILEM_X86_DRAWS
    switch (path) {
    case dpAvx2:
        return DrawLettersAvx2;
    case dpAvx512:
        return DrawLettersAvx512;
    case dpPortable:
        break;
    }
#else
    static_cast<void>(path); // the portable path is the only one
#endif
    return DrawLettersPortable;
}

} // namespace

TRecordLetters::TRecordLetters(TDrawPath path, std::uint32_t length)
    : kernel_(KernelOf(path)), length_(length), jump_(RandomJump(length)) {}

void DrawLettersWith(TDrawPath path, const TPool& pool, TRandomSource& source, char* out, std::size_t count) {
    const std::uint32_t state = source.State();
    KernelOf(path)(pool.data(), state, out, count);
    source.Seed(StateAfter(state, count));
}

// Eight independent lanes keep the multiplier busy where one chain of draws would wait on it.
void DrawLettersPortable(const char* pool, std::uint32_t state, char* out, std::size_t count) {
    constexpr std::size_t kLanes = 8;
    static constexpr TRandomJump kStep = RandomJump(kLanes);
    std::array<std::uint32_t, kLanes> lanes{};
    // Lane j starts j + 1 draws on, because a letter comes from the state after its draw, not
    // before.
    for (std::size_t j = 0; j < kLanes; ++j)
        lanes[j] = kPowerOfTwoJumps[0].Apply(j == 0 ? state : lanes[j - 1]);
    // Scales the state to a position below kPoolSize: with 100 letters, state 2^31 gives position
    // 50.
    const auto letter = [pool](std::uint32_t s) { return pool[(static_cast<std::uint64_t>(s) * kPoolSize) >> 32]; };
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (std::size_t j = 0; j < kLanes; ++j) {
            out[i + j] = letter(lanes[j]);
            lanes[j] = kStep.Apply(lanes[j]);
        }
    // Fewer than eight letters remain, so no lane needs another step: for 19 letters, lanes 0 to 2
    // give the last three.
    for (std::size_t j = 0; i < count; ++i, ++j)
        out[i] = letter(lanes[j]);
}
