#pragma once

// A run of quilem-cli inside the test's process, its files on a fake file system: the output's
// bytes and the files beside it, as the program writes them, for the suites of the command
// line's units to check themselves against; and a run whose failure a test asks for, with its
// exit status and what it said.

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app/cli_app.h"
#include "cli/options/cli_options.h"
#include "tests/support/fake_file_system.h"

// Runs `args` with its files on `files`; the run must be valid and complete.
inline void RunInMemory(TFakeFileSystem& files, const std::vector<std::string>& args) {
    const TCliParse parse = ParseCommandLine(args);
    ASSERT_EQ(parse.Action, acRun) << testing::PrintToString(parse.Errors);
    std::ostringstream out;
    std::ostringstream err;
    const TCliEnvironment environment{out, err};
    ASSERT_EQ(MakeRun(parse.Options, args, environment, files, nullptr), kExitCompleted) << err.str();
}

struct TMemoryRun {
    int Status = -1;
    std::string Err; // everything the run wrote to stderr
};

// Runs `args`, read and resolved as the program reads them, with its files on `system`; with
// `facts`, those the report takes.
inline TMemoryRun RunOn(TFileSystem& system, const std::vector<std::string>& args, TRunFacts* facts = nullptr) {
    const TCliParse parse = ReadCommandLine(args, system);
    EXPECT_EQ(parse.Action, acRun) << testing::PrintToString(parse.Errors);
    std::ostringstream out;
    std::ostringstream err;
    const TCliEnvironment environment{out, err};
    TMemoryRun run;
    run.Status = MakeRun(parse.Options, args, environment, system, facts);
    run.Err = err.str();
    return run;
}

// The options that `args` give; the arguments must be valid.
inline TCliOptions OptionsOf(const std::vector<std::string>& args) {
    const TCliParse parse = ParseCommandLine(args);
    EXPECT_EQ(parse.Action, acRun) << testing::PrintToString(parse.Errors);
    return parse.Options;
}
