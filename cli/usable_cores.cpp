#include "cli/usable_cores.h"

#include <algorithm>
#include <sched.h>

namespace {

// Beyond this the writer, not the drawing, sets the pace.
constexpr int kMostDefaultThreads = 8;

} // namespace

std::uint32_t DefaultThreadCount() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return static_cast<std::uint32_t>(std::clamp(CPU_COUNT(&cores), 1, kMostDefaultThreads));
}
