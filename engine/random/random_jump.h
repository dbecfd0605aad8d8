#pragma once

// Jumps of the random source: the state after n draws is Multiplier * state + Increment, with
// both numbers computed from the source's own constants. Lanes of a vector unit use them to
// start i draws ahead and to step by the number of lanes while keeping the order of the draws.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/random/random_source.h"

struct TRandomJump {
    std::uint32_t Multiplier = 1;
    std::uint32_t Increment = 0;

    std::uint32_t Apply(std::uint32_t state) const { return state * Multiplier + Increment; }
};

// The jump of `steps` draws, by repeated squaring of the one-draw step.
constexpr TRandomJump RandomJump(std::uint64_t steps) {
    TRandomJump result;
    TRandomJump power{TRandomSource::kMultiplier, TRandomSource::kIncrement};
    for (; steps != 0; steps >>= 1) {
        if (steps & 1)
            result = {result.Multiplier * power.Multiplier, result.Increment * power.Multiplier + power.Increment};
        power = {power.Multiplier * power.Multiplier, power.Increment * power.Multiplier + power.Increment};
    }
    return result;
}

// The jumps of 1, 2, 4, ... draws, so that any jump is one step per set bit of its length.
inline constexpr auto kPowerOfTwoJumps = [] {
    std::array<TRandomJump, 64> jumps{};
    for (std::size_t i = 0; i < jumps.size(); ++i)
        jumps[i] = RandomJump(std::uint64_t{1} << i);
    return jumps;
}();

// The state that `steps` draws leave behind, without making them.
inline std::uint32_t StateAfter(std::uint32_t state, std::uint64_t steps) {
    for (std::size_t bit = 0; steps != 0; ++bit, steps >>= 1)
        if (steps & 1)
            state = kPowerOfTwoJumps[bit].Apply(state);
    return state;
}
