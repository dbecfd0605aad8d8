// The files beside the output (the report, the .fai and .gzi indexes) on a fake file system that
// fails one call on one of them: a file that is left is whole and of this run, never half written
// and never an earlier run's beside other bytes; a folder that cannot take one stops the run
// before the output is touched.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/app/cli_app.h"
#include "cli/options/cli_options.h"
#include "tests/support/command_case.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/memory_run.h"

namespace {

const std::vector<std::string> kArgs = {"-q", "-s", "1",       "-l",      "100",      "-n",
                                        "10", "-o", "x.fa.gz", "--index", "--report", "r.json"};
const std::vector<std::string> kSideFiles = {"r.json", "x.fa.gz.fai", "x.fa.gz.gzi"};

// What an earlier run left: an output and the files that describe it.
void EarlierRun(TFakeFileSystem& files) {
    files.Files["x.fa.gz"] = "earlier bytes";
    for (const std::string& name : kSideFiles)
        files.Files[name] = "earlier";
}

void ExpectNoTemporaryFile(const TFakeFileSystem& files) {
    for (const auto& [name, bytes] : files.Files)
        EXPECT_FALSE(name.ends_with(".tmp")) << name << " is left";
}

struct TFailureCase {
    const char* Name;
    const char* Call; // create, write, close, rename
    const char* File;
    int Error;
};

void PrintTo(const TFailureCase& c, std::ostream* out) {
    *out << c.Name;
}

class SideFileFailure : public testing::TestWithParam<TFailureCase> {};

TEST_P(SideFileFailure, LeavesNoTornOrStaleFile) {
    const TFailureCase& c = GetParam();
    TFakeFileSystem files;
    EarlierRun(files);
    const std::string call = c.Call;
    const std::string key = call == "create" || call == "rename" ? c.File : std::string(c.File) + ".tmp";
    files.Failing[call + " " + key] = c.Error;

    const TMemoryRun run = RunOn(files, kArgs);
    EXPECT_EQ(run.Status, 1);
    const std::string line = "quilem-cli: write " + std::string(c.File) + ": " + std::strerror(c.Error) + ".\n";
    EXPECT_NE(run.Err.find(line), std::string::npos) << run.Err;
    ExpectNoTemporaryFile(files);
    if (call == "create") {
        // The run never started: the output and what describes it are as they were.
        EXPECT_EQ(files.Files.at("x.fa.gz"), "earlier bytes");
        for (const std::string& name : kSideFiles)
            EXPECT_EQ(files.Files.at(name), "earlier") << name;
        return;
    }
    EXPECT_NE(files.Files.at("x.fa.gz"), "earlier bytes");
    EXPECT_EQ(files.Files.count(c.File), 0u) << c.File << " is left";
    for (const std::string& name : kSideFiles) {
        if (files.Files.count(name) != 0) {
            EXPECT_NE(files.Files.at(name), "earlier") << name;
        }
    }
    if (std::string(c.File) != "r.json") {
        // The report of the run whose index failed says so.
        const auto report = nlohmann::json::parse(files.Files.at("r.json"));
        EXPECT_EQ(report["completed"], false);
        EXPECT_EQ(report["exit_status"], 1);
        EXPECT_EQ(report["error"], line.substr(12, line.size() - 13));
    }
}

const TFailureCase kFailureCases[] = {
    {"report_folder_refused", "create", "r.json", EACCES},     {"report_disk_full", "write", "r.json", ENOSPC},
    {"report_release_fails", "close", "r.json", EIO},          {"report_rename_fails", "rename", "r.json", EXDEV},
    {"index_folder_refused", "create", "x.fa.gz.fai", EACCES}, {"index_disk_full", "write", "x.fa.gz.fai", ENOSPC},
    {"index_release_fails", "close", "x.fa.gz.fai", EIO},      {"index_rename_fails", "rename", "x.fa.gz.fai", EXDEV},
    {"gzi_folder_refused", "create", "x.fa.gz.gzi", EACCES},   {"gzi_disk_full", "write", "x.fa.gz.gzi", ENOSPC},
    {"gzi_rename_fails", "rename", "x.fa.gz.gzi", EXDEV},
};

INSTANTIATE_TEST_SUITE_P(Table, SideFileFailure, testing::ValuesIn(kFailureCases), TCaseName());

// Made in their folder first, renamed into place last, after the output is released.
TEST(SideFile, RenamedIntoPlaceWhenWhole) {
    TFakeFileSystem files;
    EarlierRun(files);
    const TMemoryRun run = RunOn(files, kArgs);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> expected = {"create r.json",     "create x.fa.gz.fai", "create x.fa.gz.gzi",
                                               "open x.fa.gz",      "remove r.json",      "remove x.fa.gz.fai",
                                               "remove x.fa.gz.gzi"};
    ASSERT_GE(files.Calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(files.Calls.begin(), files.Calls.begin() + 7), expected);
    const auto at = [&](const std::string& call) {
        const auto place = std::find(files.Calls.begin(), files.Calls.end(), call);
        EXPECT_NE(place, files.Calls.end()) << call;
        return place - files.Calls.begin();
    };
    EXPECT_LT(at("close x.fa.gz"), at("rename x.fa.gz.fai"));
    EXPECT_LT(at("rename x.fa.gz.fai"), at("rename x.fa.gz.gzi"));
    EXPECT_LT(at("rename x.fa.gz.gzi"), at("rename r.json"));
    ExpectNoTemporaryFile(files);
    EXPECT_EQ(nlohmann::json::parse(files.Files.at("r.json"))["completed"], true);
    EXPECT_EQ(files.Files.at("x.fa.gz.fai").substr(0, 2), "1\t");
}

struct TStaleCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Failing; // a call of the output's that fails with ENOSPC, or none
    int Status;
};

void PrintTo(const TStaleCase& c, std::ostream* out) {
    *out << c.Name;
}

class StaleSideFiles : public testing::TestWithParam<TStaleCase> {};

// Once the output is open, what an earlier run left beside it describes other bytes: a run that
// fails or writes no record leaves no index, and its own report.
TEST_P(StaleSideFiles, GoWhenTheOutputOpens) {
    const TStaleCase& c = GetParam();
    TFakeFileSystem files;
    EarlierRun(files);
    if (*c.Failing != '\0')
        files.Failing[c.Failing] = ENOSPC;
    // The case's values in place of those of kArgs: an option given twice is refused.
    std::vector<std::string> args = c.Args;
    for (std::size_t i = 0; i < kArgs.size(); ++i) {
        if (kArgs[i].starts_with('-') && std::find(c.Args.begin(), c.Args.end(), kArgs[i]) != c.Args.end() &&
            i + 1 < kArgs.size() && !kArgs[i + 1].starts_with('-'))
            ++i;
        else
            args.push_back(kArgs[i]);
    }
    const TMemoryRun run = RunOn(files, args);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_EQ(files.Files.count("x.fa.gz.fai"), 0u);
    EXPECT_EQ(files.Files.count("x.fa.gz.gzi"), 0u);
    EXPECT_EQ(nlohmann::json::parse(files.Files.at("r.json"))["exit_status"], c.Status);
    ExpectNoTemporaryFile(files);
}

const TStaleCase kStaleCases[] = {
    {"output_disk_full", {}, "write x.fa.gz", 1},
    {"length_zero", {"-l", "0"}, "", 0},
    {"no_records", {"-n", "0"}, "", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, StaleSideFiles, testing::ValuesIn(kStaleCases), TCaseName());

// An output that cannot be opened keeps its bytes, and what describes them stays.
TEST(SideFile, OutputRefusedKeepsTheEarlierIndex) {
    TFakeFileSystem files;
    EarlierRun(files);
    files.OpenError = EACCES;
    const TMemoryRun run = RunOn(files, kArgs);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(files.Files.at("x.fa.gz.fai"), "earlier");
    EXPECT_EQ(files.Files.at("x.fa.gz.gzi"), "earlier");
    EXPECT_EQ(nlohmann::json::parse(files.Files.at("r.json"))["completed"], false);
    ExpectNoTemporaryFile(files);
}

} // namespace
