// QUILEM_DRAW_PATH as a user sets it: each path that this processor can run writes the same
// bytes as the engine's fastest path; any other value is refused before anything is written.

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/draw/draw_path.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_source.h"
#include "fields/errors.h"
#include "tests/support/child_process.h"
#include "tests/support/record_support.h"

namespace {

// Long enough for every vector loop and its rest, a few compositions and both letters.
const std::vector<std::string> kArgs{"-s", "4242", "-a", "70",   "-c", "10", "-g", "10",
                                     "-t", "10",   "-l", "2049", "-n", "3",  "-o", "x.txt"};

std::string ExpectedRecords() {
    TRandomSource source;
    source.Seed(4242);
    std::string bytes;
    for (int number = 1; number <= 3; ++number) {
        const TPool pool = BuildPool({70, 10, 10, 10}, false, source);
        bytes.append(">").append(std::to_string(number)).append("\r\n");
        bytes.append(BuildSequence(pool, 2049, source, [] {})).append("\r\n\r\n");
    }
    return bytes;
}

class CliDrawPath : public testing::TestWithParam<const char*> {};

TEST_P(CliDrawPath, AvailablePathWritesTheSameBytesAndAnyOtherIsRefused) {
    const std::string value = GetParam();
    std::string refusal; // an empty value leaves the fastest path
    try {
        if (!value.empty())
            DrawPathNamed(value);
    } catch (const EDrawPathRefused& refused) {
        refusal = refused.Message();
    }
    std::vector<std::string> args{"QUILEM_DRAW_PATH=" + value, CliPath()};
    args.insert(args.end(), kArgs.begin(), kArgs.end());
    TTempFolder folder;
    const TChildResult result = RunChild("/usr/bin/env", args, folder.Path());
    ASSERT_TRUE(result.Exited);
    if (refusal.empty()) {
        EXPECT_EQ(result.ExitStatus, 0);
        EXPECT_EQ(result.Err, "");
        EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), ExpectedRecords());
    } else {
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Err, "quilem-cli: " + WithFullStop(refusal) + "\n");
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, CliDrawPath, testing::Values("plain", "avx2", "avx512", "", "avx", "Plain"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             return name.empty() ? std::string("empty_is_the_fastest") : name;
                         });

TEST(CliDrawPathRefusal, NamesThePathsOnEveryProcessor) {
    TTempFolder folder;
    const TChildResult result =
        RunChild("/usr/bin/env", {"QUILEM_DRAW_PATH=sse4", CliPath(), "-o", "x.txt"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Err,
              "quilem-cli: QUILEM_DRAW_PATH=sse4 names no draw path; the paths are avx512, avx2 and plain.\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x.txt"));
}

// The value is the user's: it is escaped as every other message escapes it, so that it can
// neither act on the terminal nor forge a line of its own.
TEST(CliDrawPathRefusal, ValueIsEscaped) {
    TTempFolder folder;
    const TChildResult result = RunChild(
        "/usr/bin/env", {"QUILEM_DRAW_PATH=x\x1b]0;TITLE\a\nquilem-cli: forged\xc2\x9b", CliPath(), "-o", "x.txt"},
        folder.Path());
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Err,
              "quilem-cli: QUILEM_DRAW_PATH=x\\x1b]0;TITLE\\x07\\nquilem-cli: forged\\xc2\\x9b names no draw "
              "path; the paths are avx512, avx2 and plain.\n");
}

} // namespace
