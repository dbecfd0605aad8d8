// The composition's arithmetic on its own: the largest remainder rounding of --like, and the
// line of a failed output file. The shares of -a, -c, -g, -t and --gc are run as a user runs
// them in cli_command_test.cpp.

#include "cli/options/composition_options.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

#include "cli/output/io_error_text.h"
#include "tests/support/command_case.h"

namespace {

struct TRoundingCase {
    const char* Name;
    std::array<std::uint64_t, 4> Counts;
    TPercents Percents;
};

class LargestRemainder : public testing::TestWithParam<TRoundingCase> {};

TEST_P(LargestRemainder, AddsUpTo100) {
    EXPECT_EQ(LargestRemainderPercents(GetParam().Counts), GetParam().Percents);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LargestRemainder, testing::Values(
    TRoundingCase{"exact", {20, 30, 30, 20}, {20, 30, 30, 20}},
    TRoundingCase{"one_letter", {0, 0, 7, 0}, {0, 0, 100, 0}},
    // Thirds: 33.3 each, the one percent left to the first of equal remainders.
    TRoundingCase{"thirds_in_order", {1, 1, 1, 0}, {34, 33, 33, 0}},
    TRoundingCase{"thirds_skip_the_empty", {0, 1, 1, 1}, {0, 34, 33, 33}},
    // 16.67, 16.67, 33.33, 33.33: the two larger remainders get the two percents left.
    TRoundingCase{"larger_remainders_first", {1, 1, 2, 2}, {17, 17, 33, 33}},
    // 0.4 % of a is not enough for a percent; 99.6 % of t rounds up.
    TRoundingCase{"small_share_rounds_to_zero", {4, 0, 0, 996}, {0, 0, 0, 100}},
    TRoundingCase{"large_counts", {3000000000000, 1000000000000, 1000000000000, 5000000000001}, {30, 10, 10, 50}}),
    TCaseName());
// clang-format on

TEST(CompositionText, NamesEachLetter) {
    EXPECT_EQ(PercentsText({20, 31, 30, 19}), "a=20 c=31 g=30 t=19");
}

TEST(IoErrorLine, NamesTheFileTheReasonAndTheCode) {
    EXPECT_EQ(IoErrorLine("out.fa", 1027, EFBIG), "out.fa: File too large (I/O error 1027)");
    EXPECT_EQ(IoErrorLine("out.fa", 1005, EIO), "out.fa: Input/output error (I/O error 1005)");
    EXPECT_EQ(IoErrorLine("out.fa", 32, EBUSY), "out.fa: Locked by another writer (I/O error 32)");
    EXPECT_EQ(IoErrorLine("-", 1009, EBADF), "standard output: Bad file descriptor (I/O error 1009)");
    // A code that no system error made has words of its own.
    EXPECT_EQ(IoErrorLine("out.fa", 103, 0), "out.fa: File not open (I/O error 103)");
    EXPECT_EQ(IoErrorLine("out.fa", 103, ENOSPC), "out.fa: File not open (I/O error 103)");
}

} // namespace
