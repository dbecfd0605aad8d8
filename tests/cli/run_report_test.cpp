// The report of quilem-cli (--report) against the file it describes, read by sha256sum and
// counted here, and --check against a fresh report and a file with one byte changed.

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string Shell(const TTempFolder& folder, const std::string& command) {
    const TChildResult result = RunChild("/bin/sh", {"-c", command}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0) << command << ": " << result.Err;
    return result.Out;
}

// The letters of the records, outside the header lines.
std::map<char, std::uint64_t> LettersOf(const std::string& records) {
    std::map<char, std::uint64_t> counts;
    bool header = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const char c = records[i];
        if (c == '>' && (i == 0 || records[i - 1] == '\n'))
            header = true;
        else if (c == '\n')
            header = false;
        else if (!header && c != '\r')
            ++counts[c];
    }
    return counts;
}

struct TReportCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Output;
    std::string Letters; // the four, in the report's order
};

void PrintTo(const TReportCase& c, std::ostream* out) {
    *out << c.Name;
}

class RunReport : public testing::TestWithParam<TReportCase> {};

TEST_P(RunReport, HoldsTheFilesHashAndLetters) {
    const TReportCase& c = GetParam();
    TTempFolder folder;
    const TChildResult run =
        RunChild(CliPath(), With(c.Args, {"-q", "-o", c.Output, "--report", "run.json"}), folder.Path());
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(folder / "run.json"));
    const std::string name = c.Output;
    EXPECT_EQ(report["sha256"], Shell(folder, "sha256sum " + name).substr(0, 64));
    EXPECT_EQ(report["bytes_written"], std::filesystem::file_size(folder / name));
    EXPECT_EQ(report["completed"], true);
    const std::string records = name.ends_with(".gz") ? Shell(folder, "zcat " + name) : ReadFile(folder / name);
    EXPECT_EQ(report["uncompressed_bytes"], records.size());
    const std::map<char, std::uint64_t> counted = LettersOf(records);
    ASSERT_EQ(counted.size(), 4u);
    for (const char letter : c.Letters) {
        const std::string key(1, static_cast<char>(std::tolower(letter)));
        EXPECT_EQ(report["letters"][key]["count"], counted.at(letter)) << letter;
    }

    // Made again from the report alone: the same bytes; one byte changed in the file: not.
    const TChildResult check = RunChild(CliPath(), {"--check", "run.json"}, folder.Path());
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    Shell(folder, "printf X | dd of=" + name + " bs=1 seek=100 conv=notrunc 2>/dev/null");
    const TChildResult changed = RunChild(CliPath(), {"--check", "run.json"}, folder.Path());
    EXPECT_EQ(changed.ExitStatus, 1);
    EXPECT_NE(changed.Err.find("not that of the run made again"), std::string::npos) << changed.Err;
}

// A prefix with the run's letters in it, whose letters are not counted; BGZF; the seed from
// the clock, which the report records for --check.
const TReportCase kReportCases[] = {
    {"fasta_prefix_of_letters",
     {"-s", "1", "-l", "1000", "-n", "300", "--fasta", "--prefix", "tag", "-a", "40", "-c", "10"},
     "x.fa",
     "acgt"},
    {"bgzf_rna_upper_threads",
     {"-s", "2", "-l", "300000", "-n", "7", "--rna", "--upper", "-j", "3"},
     "x.fa.gz",
     "ACGU"},
    {"seed_from_the_clock", {"-l", "100", "-n", "50"}, "x.txt", "acgt"},
};

INSTANTIATE_TEST_SUITE_P(Table, RunReport, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<TReportCase>& info) { return std::string(info.param.Name); });

TEST(RunReport, FailedRunIsReportedToo) {
    TTempFolder folder;
    const TChildResult run = RunChild(
        CliPath(), {"-q", "-s", "1", "-l", "1000", "-n", "100", "-o", "/dev/full", "--report", "-"}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 1);
    const std::size_t start = run.Err.find('{');
    ASSERT_NE(start, std::string::npos) << run.Err;
    const nlohmann::json report = nlohmann::json::parse(run.Err.substr(start));
    EXPECT_EQ(report["completed"], false);
    EXPECT_EQ(report["exit_status"], 1);
    EXPECT_EQ(report["error"], "/dev/full: No space left on device (I/O error 112); it holds no whole record");
    EXPECT_EQ(report["bytes_written"], 0);
    EXPECT_EQ(report["records"], (nlohmann::json{{"first", 1}, {"last", 0}, {"count", 0}}));
}

// A report that cannot reach the standard error is lost: the run fails, whatever else went well.
TEST(RunReport, StandardErrorThatCannotBeWrittenFailsTheRun) {
    TTempFolder folder;
    const std::string run = CliPath() + " -q -s 1 -n 3 -o x.fa --report -";
    EXPECT_EQ(Shell(folder, run + " 2>&-; echo $?; " + run + " 2>/dev/full; echo $?"), "1\n1\n");
    EXPECT_EQ(Shell(folder, CliPath() + " -q -s 1 -n 3 -o x.fa --report - 2>/dev/null; echo $?"), "0\n");
}

// The folder of the report is tried when the run starts: the output is never touched.
TEST(RunReport, FolderThatCannotTakeItStopsTheRunAtOnce) {
    TTempFolder folder;
    WriteFile(folder / "x.fa", "earlier");
    const TChildResult run =
        RunChild(CliPath(), {"-q", "-s", "1", "-o", "x.fa", "--report", "missing/r.json"}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Err, "quilem-cli: write missing/r.json: No such file or directory.\n");
    EXPECT_EQ(ReadFile(folder / "x.fa"), "earlier");
}

TEST(RunReport, CheckTakesNoOtherOption) {
    TTempFolder folder;
    const TChildResult run = RunChild(CliPath(), {"--check", "run.json", "-s", "1"}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, "quilem-cli: --check: takes no other option; the report holds the run's values\n");
}

} // namespace
