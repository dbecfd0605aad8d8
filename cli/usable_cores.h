#pragma once

// How many threads quilem-cli draws on unless told: one for each core the process may run
// on (its affinity mask, which taskset and container limits narrow), at most 8, at least 1.

#include <cstdint>

std::uint32_t DefaultThreadCount();
