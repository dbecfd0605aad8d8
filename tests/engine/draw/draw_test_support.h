#pragma once

// What the tests of the draws share: the states a draw starts from, a pool that shows a letter
// taken from a wrong position, and the draw paths by name.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/draw/draw_path.h"
#include "engine/draw/sequence_generator.h"

// Starting states: the ends of the range, the middle, and a few from a fixed generator.
inline std::vector<std::uint32_t> StartStates() {
    std::vector<std::uint32_t> states{0u, 1u, 0xFFFFFFFFu, 0x80000000u};
    std::mt19937 generator(6);
    for (int i = 0; i < 8; ++i)
        states.push_back(static_cast<std::uint32_t>(generator()));
    return states;
}

// Every position holds a different byte, both below and above 0x80, so that a letter taken
// from a wrong position cannot pass.
inline TPool DistinctPool() {
    TPool pool{};
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i] = static_cast<char>(2 * i + 1);
    return pool;
}

// A path's name in test names: "portable", "avx2", "avx512".
inline const char* PathName(TDrawPath path) {
    switch (path) {
    case dpPortable:
        return "portable";
    case dpAvx2:
        return "avx2";
    case dpAvx512:
        return "avx512";
    }
    return "unknown";
}

// Whether this processor runs the path; a test of a path it cannot run skips itself.
inline bool Available(TDrawPath path) {
    const auto& paths = AvailableDrawPaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}
