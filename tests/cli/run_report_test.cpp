// The report of quilem-cli (--report) against the file it describes, read by sha256sum and
// counted here, and --check against a fresh report and a file with one byte changed.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/bgzf_writer.h"
#include "cli/recorded_coder.h"
#include "tests/support/child_process.h"

namespace {

// Takes args by value, so appending here leaves the case's own list as it was.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Runs in the test's folder, so commands can use the same relative names as quilem-cli. A failed
// command is recorded with its stderr and the test goes on with whatever was printed, since ASSERT
// cannot be used in a function that returns a value.
std::string Shell(const TTempFolder& folder, const std::string& command) {
    const TChildResult result = RunChild("/bin/sh", {"-c", command}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0) << command << ": " << result.Err;
    return result.Out;
}

// The letters of the records, outside the header lines.
std::map<char, std::uint64_t> LettersOf(const std::string& records) {
    std::map<char, std::uint64_t> counts;
    // True from the '>' of a header to the end of its line, so letters in a prefix are skipped.
    // For ">1\r\nacaga\r\n" the result is a=3, c=1, g=1.
    bool header = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const char c = records[i];
        // A '>' opens a header only at the start of the text or just after an LF; elsewhere in a
        // record it is counted like any other character.
        if (c == '>' && (i == 0 || records[i - 1] == '\n'))
            header = true;
        else if (c == '\n')
            header = false;
        else if (!header && c != '\r')
            ++counts[c];
    }
    // Holds just the characters that were met, so a stray one in the records shows up as an extra
    // entry, which the caller's check on the size catches.
    return counts;
}

// One run of quilem-cli. Args leaves out the quiet, output and report options, which the test adds
// for each case; the ending of Output decides whether the file is unpacked before it is counted.
struct TReportCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Output;
    std::string Letters; // the four, in the report's order
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in messages in
// place of the struct's raw bytes.
void PrintTo(const TReportCase& c, std::ostream* out) {
    *out << c.Name;
}

class RunReport : public testing::TestWithParam<TReportCase> {};

TEST_P(RunReport, HoldsTheFilesHashAndLetters) {
    const TReportCase& c = GetParam();
    TTempFolder folder;
    const TChildResult run =
        RunChild(CliPath(), With(c.Args, {"-q", "-o", c.Output, "--report", "run.json"}), folder.Path());
    // Fatal, because the steps below read the files that this run should have left.
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(folder / "run.json"));
    const std::string name = c.Output;
    // sha256sum prints 64 hex digits and then the file name; the digits alone are compared.
    EXPECT_EQ(report["sha256"], Shell(folder, "sha256sum " + name).substr(0, 64));
    EXPECT_EQ(report["bytes_written"], std::filesystem::file_size(folder / name));
    EXPECT_EQ(report["completed"], true);
    // The hash and bytes_written describe the file as it lies on disk, while uncompressed_bytes
    // and the letters describe the records, so a .gz file is unpacked first.
    const std::string records = name.ends_with(".gz") ? Shell(folder, "zcat " + name) : ReadFile(folder / name);
    EXPECT_EQ(report["uncompressed_bytes"], records.size());
    const std::map<char, std::uint64_t> counted = LettersOf(records);
    // Fatal, so that a file with a missing or a foreign letter stops here with a clear message
    // before at() looks the letters up.
    ASSERT_EQ(counted.size(), 4u);
    for (const char letter : c.Letters) {
        // The report's keys are in lower case even for a run with --upper: 'U' in the file is
        // looked up as "u".
        const std::string key(1, static_cast<char>(std::tolower(letter)));
        EXPECT_EQ(report["letters"][key]["count"], counted.at(letter)) << letter;
    }

    // Made again from the report alone: the same bytes; one byte changed in the file: not.
    const TChildResult check = RunChild(CliPath(), {"--check", "run.json"}, folder.Path());
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    // Overwrites the byte at offset 100. Without conv=notrunc dd would cut the file off after it,
    // and the check could then fail on the length alone.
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

// The case names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RunReport, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<TReportCase>& info) { return std::string(info.param.Name); });

// Writes to /dev/full fail with "no space left", which gives a failed run without filling a disk.
// With "--report -" the report arrives on stderr.
TEST(RunReport, FailedRunIsReportedToo) {
    TTempFolder folder;
    const TChildResult run = RunChild(
        CliPath(), {"-q", "-s", "1", "-l", "1000", "-n", "100", "-o", "/dev/full", "--report", "-"}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 1);
    // The report starts at the first brace, after any message. Parsing runs to the end of the
    // text, so anything but white space after the JSON would fail the test.
    const std::size_t start = run.Err.find('{');
    ASSERT_NE(start, std::string::npos) << run.Err;
    const nlohmann::json report = nlohmann::json::parse(run.Err.substr(start));
    EXPECT_EQ(report["completed"], false);
    EXPECT_EQ(report["exit_status"], 1);
    EXPECT_EQ(report["error"], "/dev/full: No space left on device (I/O error 112)");
    EXPECT_EQ(report["bytes_written"], 0);
}

// No run.json exists in the folder, yet the expected message speaks of the options alone: the
// command line is refused before the report is missed. The status is 2 here, against 1 for a
// failed run or check.
TEST(RunReport, CheckTakesNoOtherOption) {
    TTempFolder folder;
    const TChildResult run = RunChild(CliPath(), {"--check", "run.json", "-s", "1"}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, "quilem-cli: --check: takes no other option; the report holds the run's values\n");
}

} // namespace

namespace {

// The report names the coder; a report of 1.1.x, which had no literal coder and wrote level 1
// without --level, is made again at level 1.
TEST(RunReport, RecordsTheCoderAndChecksAReportOfAnEarlierVersion) {
    TTempFolder folder;
    // Both runs below share the seed and the output name, so the second replaces the file of the
    // first.
    const std::vector<std::string> values{"-q", "-s", "3", "-l", "1000", "-n", "200", "--fasta", "-o", "x.fa.gz"};
    ASSERT_EQ(RunChild(CliPath(), With(values, {"--report", "literal.json"}), folder.Path()).ExitStatus, 0);
    const nlohmann::json literal = nlohmann::json::parse(ReadFile(folder / "literal.json"));
    EXPECT_EQ(literal["compression"]["coder"], "literal");
    EXPECT_TRUE(literal["compression"]["level"].is_null());

    // From here on x.fa.gz holds the level 1 bytes, and the reports checked below describe that
    // file.
    ASSERT_EQ(RunChild(CliPath(), With(values, {"--level", "1", "--report", "level.json"}), folder.Path()).ExitStatus,
              0);
    nlohmann::json report = nlohmann::json::parse(ReadFile(folder / "level.json"));
    EXPECT_EQ(report["compression"]["coder"], "libdeflate");
    EXPECT_EQ(report["compression"]["level"], 1);
    // As 1.1.0 wrote it: no --level among the arguments, no coder.
    auto& arguments = report["arguments"];
    const auto level = std::find(arguments.begin(), arguments.end(), "--level");
    ASSERT_NE(level, arguments.end());
    // Removes two elements, the option and its value "1". The ASSERT above makes sure there is
    // something to erase.
    arguments.erase(level, level + 2);
    report["compression"].erase("coder");
    // The same report is checked under two versions. As 1.1.0 it is made again at level 1 and
    // matches the file; as 1.2.0 the missing level means the literal coder, whose bytes differ, so
    // the check ends with 1.
    for (const char* version : {"1.1.0", "1.2.0"}) {
        report["version"] = version;
        // The temporary stream is closed at the end of this statement, so the report is complete
        // on disk before the child reads it. Opening it again in the next turn replaces the old
        // text.
        std::ofstream(folder.Path() / "old.json") << report.dump(2);
        const TChildResult check = RunChild(CliPath(), {"--check", "old.json"}, folder.Path());
        EXPECT_EQ(check.ExitStatus, std::string(version) == "1.1.0" ? 0 : 1) << version << ": " << check.Err;
    }
}

// Level is what the run asked for, kLiteral when no level was given; Coder is what the run must be
// made again with.
struct TRecordedCoderCase {
    const char* Name;
    const char* Version;
    int Level;
    int Coder;
};

void PrintTo(const TRecordedCoderCase& c, std::ostream* out) {
    *out << c.Name;
}

class RecordedCoder : public testing::TestWithParam<TRecordedCoderCase> {};

TEST_P(RecordedCoder, IsLevelOneOnlyBeforeTheLiteralCoder) {
    const TRecordedCoderCase& c = GetParam();
    // The leading :: is needed: inside this namespace the plain name means the fixture class,
    // which hides the function.
    EXPECT_EQ(::RecordedCoder(c.Version, c.Level), c.Coder);
}

constexpr int kLiteral = TBgzfWriter::kLiteralCoder;
// Versions must be compared number by number: as text "1.10.0" would sort before "1.2.0" and
// wrongly get level 1. A version that cannot be read keeps the literal coder, and a given level
// stays whatever the version, 0 included.
const TRecordedCoderCase kRecordedCoderCases[] = {
    {"first_release", "1.1.0", kLiteral, 1},
    {"later_patch_of_1_1", "1.1.12", kLiteral, 1},
    {"before_1", "0.9.0", kLiteral, 1},
    {"literal_coder_release", "1.2.0", kLiteral, kLiteral},
    {"later_release", "1.10.0", kLiteral, kLiteral},
    {"next_major", "2.0", kLiteral, kLiteral},
    {"unreadable_version", "dev", kLiteral, kLiteral},
    {"level_given_stays", "1.1.0", 6, 6},
    {"level_0_given_stays", "1.1.0", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordedCoder, testing::ValuesIn(kRecordedCoderCases),
                         [](const testing::TestParamInfo<TRecordedCoderCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
