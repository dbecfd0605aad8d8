// The report of quilem-cli (--report) against the file it describes, read by sha256sum and
// counted here, and --check against a fresh report, a file with one byte changed, and reports
// and files edited, moved or lost.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sched.h>
#include <string>
#include <vector>

#include "cli/provenance/recorded_coder.h"
#include "engine/draw/draw_path.h"
#include "engine/stage/bgzf_writer.h"
#include "tests/support/arguments.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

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
     "ACGT"},
    {"bgzf_rna_upper_threads",
     {"-s", "2", "-l", "300000", "-n", "7", "--rna", "--upper", "-j", "3"},
     "x.fa.gz",
     "ACGU"},
    {"seed_from_the_clock", {"-l", "100", "-n", "50"}, "x.txt", "acgt"},
};

INSTANTIATE_TEST_SUITE_P(Table, RunReport, testing::ValuesIn(kReportCases), TCaseName());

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

// --check's verdicts on a report and its output, as a reader may have edited, moved or kept
// them: the report's values are held to the run made again, and the file is looked for under
// its recorded name and under its base name beside the report.
struct TCheckCase {
    const char* Name;
    std::function<void(nlohmann::ordered_json&)> Edit; // of the report, or none
    std::string Shell;                                 // run in the run's folder after the edit
    std::string From;                                  // the folder checked from: "", "sub", or "/" for one elsewhere
    int Exit;
    std::string ErrHas;
};

void PrintTo(const TCheckCase& c, std::ostream* out) {
    *out << c.Name;
}

const TCheckCase kCheckCases[] = {
    {"found_under_the_recorded_name", {}, "", "", 0, "sub/o.fa.gz holds its bytes"},
    {"found_beside_the_report_under_its_base_name", {}, "", "sub", 0, "and o.fa.gz holds its bytes"},
    {"checked_from_another_folder", {}, "", "/", 0, "/sub/o.fa.gz holds its bytes"},
    {"report_of_a_run_that_read_a_file", {}, "", "/", 0, "holds its bytes"},
    {"changed_file_beside_the_report", {}, "printf x >> sub/o.fa.gz", "sub", 1, "o.fa.gz has SHA-256 "},
    {"output_not_found",
     {},
     "rm sub/o.fa.gz",
     "sub",
     3,
     "there is no output file to compare: neither \"sub/o.fa.gz\" nor \"o.fa.gz\" is a file"},
    {"output_to_the_standard_output", [](auto& r) { r["output"] = "-"; }, "", "", 3, "no file to compare"},
    {"edited_seed", [](auto& r) { r["seed"] = r["seed"].template get<int>() + 1; }, "", "", 1,
     "\"seed\" is 6 in the report, 5 in the run made again"},
    {"edited_composition", [](auto& r) { r["composition"]["a"] = 31; }, "", "", 1,
     "\"composition\".\"a\" is 31 in the report, 30 in the run made again\n"},
    {"edited_length", [](auto& r) { r["length"] = 51; }, "", "", 1, "\"length\" is 51 in the report, 50"},
    {"edited_last_record", [](auto& r) { r["records"]["last"] = 4; }, "", "", 1,
     "\"records\".\"last\" is 4 in the report, 3 in the run made again\n"},
    {"edited_sha256", [](auto& r) { r["sha256"] = std::string(64, '0'); }, "", "", 1, "\"sha256\" is \"0000"},
    {"length_as_text", [](auto& r) { r["length"] = "50"; }, "", "", 1, "its \"length\" is not a number: \"50\""},
    {"huge_sha256", [](auto& r) { r["sha256"] = std::string(1000000, 'f'); }, "", "", 1,
     "its \"sha256\" is not 64 hexadecimal digits: \"ffff"},
    {"old_report_without_canonical_arguments",
     [](auto& r) {
         r.erase("canonical_arguments");
         r["version"] = "1.1.0";
     },
     "", "", 0, "holds its bytes"},
    {"newer_report_without_canonical_arguments",
     [](auto& r) {
         r.erase("canonical_arguments");
         r["version"] = "1.2.0";
     },
     "", "", 1, "sub/r.json: it has no \"canonical_arguments\"\n"},
    {"no_json", {}, "echo hello > sub/r.json", "", 1, "sub/r.json: it is no report of quilem-cli: not a JSON object."},
};

class RunCheck : public testing::TestWithParam<TCheckCase> {};

TEST_P(RunCheck, Verdict) {
    const TCheckCase& c = GetParam();
    TTempFolder folder;
    std::filesystem::create_directory(folder / "sub");
    std::vector<std::string> run{"-q", "-s", "5",  "-l", "50", "-n", "3",           "--fasta",  "-c",
                                 "40", "-g", "10", "-t", "20", "-o", "sub/o.fa.gz", "--report", "sub/r.json"};
    // The composition measured from a file that the check never reads.
    if (std::string(c.Name) == "report_of_a_run_that_read_a_file") {
        WriteFile(folder / "like.fa", ">r\nAAACCCCGTT\n");
        run = {"-q",      "-s",     "5",       "-l", "50",          "-n",       "3",
               "--fasta", "--like", "like.fa", "-o", "sub/o.fa.gz", "--report", "sub/r.json"};
    }
    // Before 1.2.0 compressed output was libdeflate's, at level 1 when none was named.
    if (std::string(c.Name) == "old_report_without_canonical_arguments")
        run.insert(run.end(), {"--level", "1"});
    const TChildResult made = RunChild(CliPath(), run, folder.Path());
    ASSERT_EQ(made.ExitStatus, 0) << made.Err;
    std::filesystem::remove(folder / "like.fa");
    if (c.Edit) {
        nlohmann::ordered_json report = nlohmann::ordered_json::parse(ReadFile(folder / "sub/r.json"));
        c.Edit(report);
        WriteFile(folder / "sub/r.json", report.dump(2));
    }
    if (!c.Shell.empty())
        Shell(folder, c.Shell);
    // Another folder is another temporary one: the captured streams go beside the folder run in.
    TTempFolder elsewhere;
    const std::filesystem::path from = c.From == "/" ? elsewhere.Path() : folder.Path() / c.From;
    const std::string report = c.From == "/" ? folder / "sub/r.json" : c.From == "sub" ? "r.json" : "sub/r.json";
    const TChildResult check = RunChild(CliPath(), {"--check", report}, from);
    EXPECT_EQ(check.ExitStatus, c.Exit) << check.Err;
    EXPECT_NE(check.Err.find(c.ErrHas), std::string::npos) << check.Err;
    // One line, however large the field it tells of.
    EXPECT_EQ(std::count(check.Err.begin(), check.Err.end(), '\n'), 1) << check.Err;
    EXPECT_LT(check.Err.size(), 400u);
}

INSTANTIATE_TEST_SUITE_P(Table, RunCheck, testing::ValuesIn(kCheckCases), TCaseName());

// The values used, whatever words led to them: --gc worked out, the layout and the compression
// spelled out.
struct TDefaultThreadsCase {
    const char* Name;
    std::vector<std::string> Args;
    std::uint32_t Threads; // at most, fewer where the process may use fewer cores
    // The bytes of pools go to the file as they are: two threads at most, three on the plain
    // draw path, keep the writes busy.
    bool PlainBytes = false;
};

void PrintTo(const TDefaultThreadsCase& c, std::ostream* out) {
    *out << c.Name;
}

// The cores this process may use, at most 8: what a run takes without -j at most.
std::uint32_t DefaultCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    EXPECT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    return static_cast<std::uint32_t>(std::min(CPU_COUNT(&cores), 8));
}

class DefaultThreads : public testing::TestWithParam<TDefaultThreadsCase> {};

// Without -j, a run of pools takes a thread for every 2 MiB of output, two or three when its bytes
// are not compressed, a run of a chain every core, and the report records the threads that the
// run took.
TEST_P(DefaultThreads, AreRecordedInTheReport) {
    const TDefaultThreadsCase& c = GetParam();
    TTempFolder folder;
    Shell(folder, "printf '>r\\nacgtacggtcaatgca\\n' > like.fa");
    const TChildResult run =
        RunChild(CliPath(), With(c.Args, {"-q", "-s", "5", "-o", "x.txt", "--report", "run.json"}), folder.Path());
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(folder / "run.json"));
    const std::uint32_t plainMost = FastestDrawPath() == dpPortable ? 3 : 2;
    EXPECT_EQ(report["threads"], std::min({c.Threads, DefaultCores(), c.PlainBytes ? plainMost : c.Threads}));
}

const TDefaultThreadsCase kDefaultThreadsCases[] = {
    // 113,000 bytes.
    {"short_run_takes_one", {"-l", "100", "-n", "1000"}, 1},
    // 8,500 records of 1,011 or so bytes: 8.2 MiB.
    {"one_for_every_two_mib_compressed", {"-l", "1000", "-n", "8500", "--compress"}, 4},
    {"plain_bytes_keep_few_threads", {"-l", "1000", "-n", "8500"}, 4, true},
    {"chain_run_takes_every_core", {"-l", "100", "-n", "1000", "--like", "like.fa", "--order", "2"}, 8},
};

INSTANTIATE_TEST_SUITE_P(Table, DefaultThreads, testing::ValuesIn(kDefaultThreadsCases), TCaseName());

TEST(RunReport, CanonicalArgumentsHoldTheValuesUsed) {
    TTempFolder folder;
    const TChildResult run = RunChild(CliPath(), {"-q",      "-s",          "9",
                                                  "--gc",    "61",          "-l",
                                                  "0x7",     "-n",          "2",
                                                  "--fasta", "-w",          "3",
                                                  "--upper", "--prefix=-x", "--first-record",
                                                  "4",       "-o",          "x.fa.gz",
                                                  "--level", "3",           "--no-eof-block",
                                                  "-j",      "2",           "--report",
                                                  "run.json"},
                                      folder.Path());
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(folder / "run.json"));
    EXPECT_EQ(report["canonical_arguments"],
              nlohmann::json({"-a",          "20",         "-c",      "31", "-g",
                              "30",          "-t",         "19",      "-l", "7",
                              "-n",          "2",          "-s",      "9",  "--first-record",
                              "4",           "--fasta",    "-w",      "3",  "--upper",
                              "--prefix=-x", "--compress", "--level", "3",  "--no-eof-block"}));
    const TChildResult check = RunChild(CliPath(), {"--check", "run.json"}, folder.Path());
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
}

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
    const std::vector<std::string> values{"-q", "-s", "3", "-l", "1000", "-n", "200", "--fasta", "-o", "x.fa.gz"};
    ASSERT_EQ(RunChild(CliPath(), With(values, {"--report", "literal.json"}), folder.Path()).ExitStatus, 0);
    const nlohmann::json literal = nlohmann::json::parse(ReadFile(folder / "literal.json"));
    EXPECT_EQ(literal["compression"]["coder"], "literal");
    EXPECT_TRUE(literal["compression"]["level"].is_null());

    ASSERT_EQ(RunChild(CliPath(), With(values, {"--level", "1", "--report", "level.json"}), folder.Path()).ExitStatus,
              0);
    nlohmann::json report = nlohmann::json::parse(ReadFile(folder / "level.json"));
    EXPECT_EQ(report["compression"]["coder"], "libdeflate");
    EXPECT_EQ(report["compression"]["level"], 1);
    // As 1.1.0 wrote it: no --level among the arguments, no coder.
    auto& arguments = report["arguments"];
    const auto level = std::find(arguments.begin(), arguments.end(), "--level");
    ASSERT_NE(level, arguments.end());
    arguments.erase(level, level + 2);
    report["compression"].erase("coder");
    report.erase("canonical_arguments");
    for (const char* version : {"1.1.0", "1.2.0"}) {
        report["version"] = version;
        std::ofstream(folder.Path() / "old.json") << report.dump(2);
        const TChildResult check = RunChild(CliPath(), {"--check", "old.json"}, folder.Path());
        EXPECT_EQ(check.ExitStatus, std::string(version) == "1.1.0" ? 0 : 1) << version << ": " << check.Err;
    }
}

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
    EXPECT_EQ(::RecordedCoder(c.Version, c.Level), c.Coder);
}

constexpr int kLiteral = TBgzfWriter::kLiteralCoder;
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

INSTANTIATE_TEST_SUITE_P(Table, RecordedCoder, testing::ValuesIn(kRecordedCoderCases), TCaseName());

} // namespace
