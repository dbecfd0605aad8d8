#pragma once

// The program's one source of randomness: a 32-bit linear congruential generator. Every draw
// advances the state exactly once, so a given state yields byte-identical output.
// For use from a single thread.

#include <cstdint>

// The UTC time of day, as the clock gives it for seeding.
struct TTimeOfDay {
    unsigned Hour = 0;
    unsigned Minute = 0;
    unsigned Second = 0;
    unsigned Millisecond = 0;
};

// Reads the system clock's UTC time of day.
TTimeOfDay ReadUtcTimeOfDay();

class TRandomSource {
public:
    static constexpr std::uint32_t kMultiplier = 0x08088405u;
    static constexpr std::uint32_t kIncrement = 1u;

    void Seed(std::uint32_t state) { state_ = state; }

    // The state becomes the milliseconds since midnight UTC; the date plays no part.
    // `clock` is a seam so that a test can give the time of day.
    void SeedFromClock(TTimeOfDay (*clock)() = ReadUtcTimeOfDay);

    // Advances the state once and returns a value in 0..bound-1 (0 for a bound of 0 or 1).
    std::uint32_t Draw(std::uint32_t bound) {
        state_ = state_ * kMultiplier + kIncrement;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(bound) * state_) >> 32);
    }

    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_ = 0;
};
