/*
 * Draws letters from a pool with the kernel that belongs to a path, and finds out once which paths
 * the processor can run. A kernel gets only a copy of the source's state, so Draw moves the source
 * on afterwards. The scalar kernel runs eight interleaved chains of states.
 */
#include "engine/letter_draw.h"

#include <array>
#include <cstdint>

#include "engine/letter_draw_kernels.h"
#include "engine/random_jump.h"

namespace {

using TKernel = void (*)(const char*, std::uint32_t, char*, std::size_t);

std::vector<TDrawPath> DetectDrawPaths() {
    __builtin_cpu_init();
    std::vector<TDrawPath> paths{TDrawPath::Scalar};
    if (__builtin_cpu_supports("avx2"))
        paths.push_back(TDrawPath::Avx2);
    // vpermi2b looks a letter up in the whole pool at once.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
        paths.push_back(TDrawPath::Avx512);
    return paths;
}

TKernel KernelOf(TDrawPath path) {
    switch (path) {
    case TDrawPath::Avx2:
        return DrawLettersAvx2;
    case TDrawPath::Avx512:
        return DrawLettersAvx512;
    // Leaves the switch for the return below, which also ends the function for a value outside the
    // enum.
    case TDrawPath::Scalar:
        break;
    }
    return DrawLettersScalar;
}

void Draw(TKernel kernel, const TPool& pool, TRandomSource& source, char* out, std::size_t count) {
    const std::uint32_t state = source.State();
    kernel(pool.data(), state, out, count);
    // Moves the source by count draws in one go, as if each letter had been drawn from it.
    source.Seed(StateAfter(state, count));
}

} // namespace

const std::vector<TDrawPath>& AvailableDrawPaths() {
    static const std::vector<TDrawPath> paths = DetectDrawPaths();
    return paths;
}

void DrawLettersWith(TDrawPath path, const TPool& pool, TRandomSource& source, char* out, std::size_t count) {
    Draw(KernelOf(path), pool, source, out, count);
}

TDrawPath FastestDrawPath() {
    static const TDrawPath fastest = AvailableDrawPaths().back();
    return fastest;
}

// Eight independent lanes keep the multiplier busy where one chain of draws would wait on it.
void DrawLettersScalar(const char* pool, std::uint32_t state, char* out, std::size_t count) {
    constexpr std::size_t kLanes = 8;
    static constexpr TRandomJump kStep = RandomJump(kLanes);
    std::array<std::uint32_t, kLanes> lanes{};
    // Lane j starts j + 1 draws after state; kStep then takes lane 0 from draw 1 to draw 9.
    for (std::size_t j = 0; j < kLanes; ++j)
        lanes[j] = kPowerOfTwoJumps[0].Apply(j == 0 ? state : lanes[j - 1]);
    // The product needs 64 bits. A state of 2^31 gives index 50, and the largest state gives 99,
    // so the index stays inside the pool.
    const auto letter = [pool](std::uint32_t s) { return pool[(static_cast<std::uint64_t>(s) * kPoolSize) >> 32]; };
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (std::size_t j = 0; j < kLanes; ++j) {
            out[i + j] = letter(lanes[j]);
            lanes[j] = kStep.Apply(lanes[j]);
        }
    // Fewer than eight letters remain, and the lanes already hold their states: for a count of 19,
    // lanes 0 to 2 give draws 17 to 19.
    for (std::size_t j = 0; i < count; ++i, ++j)
        out[i] = letter(lanes[j]);
}
