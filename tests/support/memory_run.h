#pragma once

// A run of quilem-cli inside the test's process, its files on a fake file system: the output's
// bytes and the files beside it, as the program writes them, for the suites of the command
// line's units to check themselves against.

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app/cli_app.h"
#include "cli/options/cli_options.h"
#include "tests/engine/fake_file_system.h"

// Runs `args` with its files on `files`; the run must be valid and complete.
inline void RunInMemory(TFakeFileSystem& files, const std::vector<std::string>& args) {
    const TCliParse parse = ParseCommandLine(args);
    ASSERT_EQ(parse.Action, acRun) << testing::PrintToString(parse.Errors);
    std::ostringstream out;
    std::ostringstream err;
    const TCliEnvironment environment{out, err};
    ASSERT_EQ(MakeRun(parse.Options, args, environment, files, nullptr), kExitCompleted) << err.str();
}

// The options that `args` give; the arguments must be valid.
inline TCliOptions OptionsOf(const std::vector<std::string>& args) {
    const TCliParse parse = ParseCommandLine(args);
    EXPECT_EQ(parse.Action, acRun) << testing::PrintToString(parse.Errors);
    return parse.Options;
}
