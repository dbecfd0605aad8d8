#pragma once

// The seed of a quilem-cli run without -s. The time of day in milliseconds alone gives runs
// that a script starts together the same seed, so it is mixed with 32 bits from the system's
// entropy source (getrandom); the seed is printed, and -s with it repeats the run.

#include <cstdint>

#include "engine/random/random_source.h"

// Fills `value` from the system's entropy source; false when it has none to give.
bool SystemEntropy(std::uint32_t& value);

// The milliseconds since midnight UTC, exclusive-or'ed with the entropy; the clock alone when
// the entropy source fails. `clock` and `entropy` are seams for tests.
std::uint32_t ClockAndEntropySeed(TTimeOfDay (*clock)() = ReadUtcTimeOfDay,
                                  bool (*entropy)(std::uint32_t&) = SystemEntropy);
