#pragma once

// The cores the process may run on: its affinity mask, which taskset and container limits
// narrow, at least 1.

#include <cstdint>

std::uint32_t UsableCores();
// How many threads a batch run draws on unless told: one for each usable core, at most 8; a
// short run of pools takes fewer (DefaultThreadsForRun in work_plan.h).
std::uint32_t DefaultThreadCount();
