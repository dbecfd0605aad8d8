/*
 * Checks that a block of work memory has the size asked for, starts zeroed, can be written to its
 * end and shares no byte with another live block. One test body runs over sizes on both sides of
 * the mapping threshold.
 */
#include "engine/output/work_memory.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

struct TMemoryCase {
    const char* Name;
    std::size_t Bytes;
};

class WorkMemory : public testing::TestWithParam<TMemoryCase> {};

// Every size, from the heap or mapped on its own: the block holds all its bytes, zeroed, and
// takes writes to the last of them; two blocks alive together never overlap.
TEST_P(WorkMemory, HoldsItsBytesZeroedAndApart) {
    const std::size_t bytes = GetParam().Bytes;
    TWorkMemory first(bytes);
    TWorkMemory second(bytes);
    const std::span<char> a = first.Bytes();
    const std::span<char> b = second.Bytes();
    ASSERT_EQ(a.size(), bytes);
    ASSERT_EQ(b.size(), bytes);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](char c) { return c == 0; }));
    std::fill(a.begin(), a.end(), 'a');
    // Filled after a, so a shared byte would lower the count of 'a' below.
    std::fill(b.begin(), b.end(), 'c');
    EXPECT_EQ(std::count(a.begin(), a.end(), 'a'), static_cast<std::ptrdiff_t>(bytes));
    // Compared as integers, since < between pointers into separate blocks has no specified result.
    const auto aStart = reinterpret_cast<std::uintptr_t>(a.data());
    const auto bStart = reinterpret_cast<std::uintptr_t>(b.data());
    EXPECT_TRUE(aStart + bytes <= bStart || bStart + bytes <= aStart);
}

// 128 << 10 is 131072 bytes, and the case before it is one byte short of that; (2 << 20) + 1 is
// one byte past 2 MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, WorkMemory,
                         testing::Values(TMemoryCase{"one_byte", 1}, TMemoryCase{"below_mapping", (128 << 10) - 1},
                                         TMemoryCase{"first_mapped", 128 << 10},
                                         TMemoryCase{"run_buffer", (256 << 10) + 32},
                                         TMemoryCase{"past_a_huge_page", (2 << 20) + 1},
                                         TMemoryCase{"eight_threads", 8 * ((256 << 10) + 64)}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
