/*
 * Checks how the engine picks a draw path: the list of paths this processor can run, the lookup of
 * a path by name, and the choice made through QUILEM_DRAW_PATH. What is right depends on the
 * processor, so the tests ask AvailableDrawPaths instead of fixing a list. The environment tests
 * change state that outlives a test, which their fixture puts back.
 */
#include "engine/draw/draw_path.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

bool Available(TDrawPath path) {
    const auto& paths = AvailableDrawPaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST(AvailableDrawPathsTest, StartWithThePortablePathAndEndWithTheFastest) {
    const auto& paths = AvailableDrawPaths();
    // Stops here on an empty list, since front() and back() below need an element.
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), dpPortable);
    EXPECT_EQ(paths.back(), FastestDrawPath());
    // Compares the enum values, so these have to rise along the list from dpPortable to the
    // fastest path.
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
}

struct TNameCase {
    const char* Name;
    std::string Value;
    std::optional<TDrawPath> Path; // none: the value names no path
};

// GoogleTest calls this to show a row in its messages; without it the row would be printed as raw
// bytes.
void PrintTo(const TNameCase& row, std::ostream* os) {
    *os << row.Name;
}

const TNameCase kNameCases[] = {
    {"plain", "plain", dpPortable},
    {"avx2", "avx2", dpAvx2},
    {"avx512", "avx512", dpAvx512},
    {"upper_case_is_no_name", "AVX2", std::nullopt},
    {"a_trailing_blank_is_no_name", "avx512 ", std::nullopt},
    {"sse2_is_no_path_of_its_own", "sse2", std::nullopt},
    {"the_portable_path_is_called_plain", "portable", std::nullopt},
};

class DrawPathNamedTest : public testing::TestWithParam<TNameCase> {};

// A known path that this processor lacks is refused as clearly as an unknown name: never run.
TEST_P(DrawPathNamedTest, GivesAnAvailablePathAndRefusesEveryOtherValue) {
    const TNameCase& row = GetParam();
    // Either outcome can be right for a known name. With "avx512", a processor that has the path
    // must return it, and one that lacks it must throw and land in the second branch of the
    // handler.
    try {
        const TDrawPath path = DrawPathNamed(row.Value);
        // Ends the test for a value that should have been refused, before the empty optional is
        // read below.
        ASSERT_TRUE(row.Path.has_value()) << "accepted " << row.Value;
        EXPECT_EQ(path, *row.Path);
        EXPECT_TRUE(Available(path));
        EXPECT_EQ(DrawPathName(path), row.Value);
    } catch (const EDrawPathRefused& refused) {
        if (!row.Path.has_value()) {
            EXPECT_EQ(refused.Message(),
                      "QUILEM_DRAW_PATH=" + row.Value + " names no draw path; the paths are avx512, avx2 and plain");
        } else {
            EXPECT_FALSE(Available(*row.Path));
            // rfind from position 0 can match only at the start, so this tests a prefix. The paths
            // listed after it vary with the processor; only the closing "plain" is certain.
            EXPECT_EQ(refused.Message().rfind("QUILEM_DRAW_PATH=" + row.Value +
                                                  " asks for draws that this processor cannot run; it can run ",
                                              0),
                      0u)
                << refused.Message();
            EXPECT_TRUE(refused.Message().ends_with("plain")) << refused.Message();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, DrawPathNamedTest, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Sets QUILEM_DRAW_PATH for one test, and gives the engine back its fastest path afterwards.
class DrawPathEnvironmentTest : public testing::Test {
protected:
    // Runs after a failed test too. The fastest path must be named and chosen before the variable
    // is removed, because removing it does not by itself choose a path.
    ~DrawPathEnvironmentTest() override {
        ::setenv("QUILEM_DRAW_PATH", DrawPathName(FastestDrawPath()).data(), 1);
        ChooseDrawPathFromEnvironment();
        ::unsetenv("QUILEM_DRAW_PATH");
    }
};

TEST_F(DrawPathEnvironmentTest, EachAvailablePathCanBeChosen) {
    for (const TDrawPath path : AvailableDrawPaths()) {
        ::setenv("QUILEM_DRAW_PATH", DrawPathName(path).data(), 1);
        ChooseDrawPathFromEnvironment();
        EXPECT_EQ(ActiveDrawPath(), path) << DrawPathName(path);
    }
}

TEST_F(DrawPathEnvironmentTest, AnEmptyValueLeavesThePathAsItIs) {
    ::setenv("QUILEM_DRAW_PATH", "", 1);
    ChooseDrawPathFromEnvironment();
    // Counts on the fastest path being active when the test starts, as the fixture leaves it.
    EXPECT_EQ(ActiveDrawPath(), FastestDrawPath());
}

TEST_F(DrawPathEnvironmentTest, ARefusedValueLeavesThePathAsItIs) {
    ::setenv("QUILEM_DRAW_PATH", "avx1024", 1);
    // The refusal has to come before the active path is changed, or the next check would fail.
    EXPECT_THROW(ChooseDrawPathFromEnvironment(), EDrawPathRefused);
    EXPECT_EQ(ActiveDrawPath(), FastestDrawPath());
}

} // namespace
