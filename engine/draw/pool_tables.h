#pragma once

// The constants of the vector loops of the pool (pool_within_limit_avx2.cpp tells how they
// work): the draws of the 100 steps and the patterns of a block of eight.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/draw/sequence_generator.h"
#include "engine/random/random_jump.h"

// 13 blocks of 8 make 104 steps. The four past the pool come last and move only the steps
// after them; their letters and the boundaries that they leave are dropped.
constexpr std::size_t kPoolBlock = 8;
constexpr std::size_t kPoolBlocks = 13;
constexpr std::size_t kPoolBlocks4 = 16;     // the blocks rounded up to a multiple of four
constexpr std::size_t kPoolDrawVectors = 13; // eight 32-bit draws each
constexpr std::size_t kPoolSteps = 128;      // four vectors of bytes

struct alignas(32) TPoolTables {
    // Step j is draw j + 1 after the state given, with the bound 100 - j; 0 past the pool.
    std::array<std::uint32_t, kPoolSteps> Multiplier;
    std::array<std::uint32_t, kPoolSteps> Increment;
    std::array<std::uint32_t, kPoolSteps> Bound;
    // For each step j of a block: the byte of step j spread over its block (a vpshufb
    // pattern), and the bytes of the steps after it.
    std::array<std::array<std::uint8_t, 32>, kPoolBlock> StepOf;
    std::array<std::array<std::uint8_t, 32>, kPoolBlock> Later;
};

inline constexpr TPoolTables kPoolTables = [] {
    TPoolTables t{};
    for (std::size_t j = 0; j < kPoolSteps; ++j) {
        t.Multiplier[j] = RandomJump(j + 1).Multiplier;
        t.Increment[j] = RandomJump(j + 1).Increment;
        t.Bound[j] = j < kPoolSize ? static_cast<std::uint32_t>(kPoolSize - j) : 0;
    }
    for (std::size_t j = 0; j < kPoolBlock; ++j)
        for (std::size_t i = 0; i < 32; ++i) {
            t.StepOf[j][i] = static_cast<std::uint8_t>(i % 16 / kPoolBlock * kPoolBlock + j);
            t.Later[j][i] = i % kPoolBlock > j ? 0xFF : 0;
        }
    return t;
}();
