#include <algorithm>
#include <sched.h>

#include "engine/run/usable_cores.h"

namespace {

// Beyond this the writing, not the drawing, sets the pace.
constexpr std::uint32_t kMostDefaultThreads = 8;

} // namespace

std::uint32_t UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return static_cast<std::uint32_t>(std::max(CPU_COUNT(&cores), 1));
}

std::uint32_t DefaultThreadCount() {
    return std::min(UsableCores(), kMostDefaultThreads);
}
