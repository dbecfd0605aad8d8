/*
 * Holds the portable, AVX2 and AVX-512 ways of drawing letters to a plain loop that makes one draw
 * for each letter. The loop and the path under test start from the same seed, and both the letters
 * and the final state of the source must agree. The parameterised suite crosses the paths with the
 * lengths and skips a path the processor lacks; the last test calls DrawLetters, which is given no
 * path.
 */
#include "engine/draw/letter_draw.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "draw_test_support.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_source.h"

namespace {

// The reference: letter i comes from draw i. The source is taken by reference because callers
// compare the state it is left in. The number drawn indexes the pool directly, so the pool needs
// an entry for each value Draw(100) can give.
std::string PlainLetters(const TPool& pool, TRandomSource& source, std::size_t count) {
    std::string letters(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        letters[i] = pool[source.Draw(100)];
    return letters;
}

struct TLengthCase {
    const char* Name;
    std::size_t Length;
};

void PrintTo(const TLengthCase& row, std::ostream* os) {
    *os << row.Name;
}

// Lengths just below, at and just above 8, 16, 32 and 64 try the hand-over from full groups to the
// letters left over. 4097 is 64 * 64 + 1: many full groups and a single letter.
const TLengthCase kLengthCases[] = {
    {"nothing", 0},
    {"one_letter", 1},
    {"one_short_of_eight", 7},
    {"eight", 8},
    {"one_past_eight", 9},
    {"one_short_of_sixteen", 15},
    {"sixteen", 16},
    {"one_past_sixteen", 17},
    {"one_short_of_thirty_two", 31},
    {"thirty_two", 32},
    {"one_past_thirty_two", 33},
    {"one_short_of_sixty_four", 63},
    {"sixty_four", 64},
    {"one_past_sixty_four", 65},
    {"one_short_of_a_notification", 999},
    {"a_notification", 1000},
    {"one_past_a_notification", 1001},
    {"one_past_a_page", 4097},
};

class LetterDrawTest : public testing::TestWithParam<std::tuple<TDrawPath, TLengthCase>> {};

TEST_P(LetterDrawTest, GivesTheLettersAndTheStateOfOneDrawAtATime) {
    const auto [path, row] = GetParam();
    if (!Available(path))
        GTEST_SKIP() << "this processor has no " << PathName(path);
    const TPool pool = DistinctPool();
    for (const std::uint32_t start : StartStates()) {
        TRandomSource expectedSource;
        expectedSource.Seed(start);
        const std::string expected = PlainLetters(pool, expectedSource, row.Length);

        // Guard bytes on both sides catch a write outside the letters; the odd offset keeps
        // the letters off any alignment.
        constexpr std::size_t kGuard = 67;
        std::string buffer(row.Length + 2 * kGuard, '#');
        TRandomSource source;
        source.Seed(start);
        DrawLettersWith(path, pool, source, buffer.data() + kGuard, row.Length);

        EXPECT_EQ(buffer.substr(kGuard, row.Length), expected) << "from state " << start;
        // A path that draws a whole group ahead and keeps only part of it could give the right
        // letters and still fail here, and the caller's next draw would then differ.
        EXPECT_EQ(source.State(), expectedSource.State()) << "from state " << start;
        EXPECT_EQ(buffer.substr(0, kGuard), std::string(kGuard, '#')) << "from state " << start;
        EXPECT_EQ(buffer.substr(kGuard + row.Length), std::string(kGuard, '#')) << "from state " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LetterDrawTest,
                         testing::Combine(testing::Values(dpPortable, dpAvx2, dpAvx512),
                                          testing::ValuesIn(kLengthCases)),
                         [](const auto& info) {
                             return std::string(PathName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).Name;
                         });

TEST(DrawLettersTest, TheChosenPathGivesTheLettersOfOneDrawAtATime) {
    const TPool pool = DistinctPool();
    TRandomSource expectedSource;
    expectedSource.Seed(123456789);
    const std::string expected = PlainLetters(pool, expectedSource, 4097);
    std::string letters(4097, '#');
    TRandomSource source;
    source.Seed(123456789);
    DrawLetters(pool, source, letters.data(), letters.size());
    EXPECT_EQ(letters, expected);
    EXPECT_EQ(source.State(), expectedSource.State());
}

} // namespace
