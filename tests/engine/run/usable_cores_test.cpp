/*
 * Compares the core count and the default thread count with the calling thread's affinity mask,
 * first as found and then narrowed to one core.
 */
#include "engine/run/usable_cores.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sched.h>

namespace {

// The cores and the default follow the cores the process may use, as taskset narrows them.
TEST(UsableCores, FollowTheAffinityMask) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(UsableCores(), static_cast<std::uint32_t>(CPU_COUNT(&all)));
    // The default stops at 8: 4 usable cores give 4 threads, 16 give 8.
    EXPECT_EQ(DefaultThreadCount(), static_cast<std::uint32_t>(std::min(CPU_COUNT(&all), 8)));

    // Core 0 may be outside the mask: with cores 2 and 3 usable, this stops at 2.
    std::size_t first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const std::uint32_t narrowedCores = UsableCores();
    const std::uint32_t narrowed = DefaultThreadCount();
    // Put back before the narrowed values are checked, so later tests on this thread see the full
    // mask whatever the checks find.
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(narrowedCores, 1u);
    EXPECT_EQ(narrowed, 1u);
}

} // namespace
