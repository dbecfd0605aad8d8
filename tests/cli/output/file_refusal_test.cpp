// quilem-cli refuses, before anything is written, a run whose files would destroy one another
// (the output, the report, the index and the --like input as one file), and an index beside an
// output that keeps no bytes to describe.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

// Runs the command line program in temporary folders with file names that clash, and checks the
// exit status, the exact message and the files left behind. Two tables feed parameterized tests:
// one of names that lead to the same file, one of outputs that cannot be indexed. Plain tests
// between them cover clashes that need an earlier run's files, and two neighbouring cases that
// must succeed: a report written through a symbolic link, and a device named twice. Each test has
// a folder of its own, so no case sees another's files.
struct TSameFileCase {
    const char* Name;
    const char* Setup; // a shell command in the folder, before the run
    std::vector<std::string> Args;
    // The expected error without the "quilem-cli: " before it and the line end after it, which the
    // test adds.
    const char* Line;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const TSameFileCase& c, std::ostream* out) {
    *out << c.Name;
}

// The table's tests register as Table/SameFile, so the plain TESTs named SameFile form a separate
// suite and do not use this fixture.
class SameFile : public testing::TestWithParam<TSameFileCase> {};

TEST_P(SameFile, IsRefusedBeforeAnythingIsWritten) {
    const TSameFileCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "in.fa", ">1\nacgt\n");
    WriteFile(folder / "x.fa", ">1\nacgt\n");
    // A true index of x.fa: record 1 has 4 letters, starting at byte 3 after ">1" and its line
    // end, in lines of 4 letters and 5 bytes.
    WriteFile(folder / "x.fa.fai", "1\t4\t3\t4\t5\n");
    Shell(folder, c.Setup);
    // Names, hidden and nested ones too, then the contents of the regular files at the top. The
    // closing true gives status 0 even when the last name is no regular file and its test fails.
    const std::string before = Shell(folder, "ls -aR; for f in *; do [ -f \"$f\" ] && cat \"$f\"; done; true");
    std::vector<std::string> args = {"-s", "1", "-l", "10", "-n", "3"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TChildResult run = RunChild(CliPath(), args, folder.Path());
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, std::string("quilem-cli: ") + c.Line + "\n");
    EXPECT_EQ(run.Out, "");
    // The same command as before the run: a file added, removed, emptied or rewritten at the top
    // of the folder changes the text.
    EXPECT_EQ(Shell(folder, "ls -aR; for f in *; do [ -f \"$f\" ] && cat \"$f\"; done; true"), before);
}

// A setup of ":" does nothing. The rows go from equal spellings to names that only the file system
// can tell are one: a hard link, a symbolic link, and sub/../new.fa, where no file exists yet and
// only the folder can be compared.
const TSameFileCase kSameFileCases[] = {
    {"report_is_the_output",
     ":",
     {"-o", "x.fa", "--report", "x.fa"},
     "x.fa: the report and the output are the same file"},
    {"report_is_the_like_input",
     ":",
     {"--like", "in.fa", "--report", "in.fa"},
     "in.fa: the report and the --like input are the same file"},
    {"output_is_the_like_input",
     ":",
     {"--like", "in.fa", "-o", "in.fa"},
     "in.fa: the output and the --like input are the same file"},
    {"report_is_the_index",
     ":",
     {"-o", "x.fa", "--index", "--report", "x.fa.fai"},
     "x.fa.fai: the report and the index are the same file"},
    {"report_is_the_gzi_index",
     ":",
     {"-o", "x.fa.gz", "--index", "--report", "x.fa.gz.gzi"},
     "x.fa.gz.gzi: the report and the .gzi index are the same file"},
    {"report_is_the_standard_output",
     ":",
     {"--report", "/dev/stdout"},
     "/dev/stdout: the report and the output are the same file"},
    {"new_names_in_one_folder",
     "mkdir sub",
     {"-o", "./new.fa", "--report", "sub/../new.fa"},
     "sub/../new.fa: the report and the output are the same file"},
    {"hard_link",
     "ln in.fa link.fa",
     {"--like", "in.fa", "-o", "link.fa"},
     "link.fa: the output and the --like input are the same file"},
    {"output_is_the_reports_chain_file",
     ":",
     {"--like", "in.fa", "--order", "1", "-o", "r.json.chain", "--report", "r.json"},
     "r.json.chain: the report's chain file and the output are the same file"},
    {"report_is_the_file_of_the_standard_output",
     ":",
     {"-o", "x.fa", "--report", "/dev/stdout"},
     "/dev/stdout: the report and the standard output are the same file"},
    {"symbolic_link_to_the_index",
     "ln -s x.fa.fai r.json",
     {"-o", "x.fa", "--index", "--report", "r.json"},
     "r.json: the report and the index are the same file"},
};

INSTANTIATE_TEST_SUITE_P(Table, SameFile, testing::ValuesIn(kSameFileCases), TCaseName());

// The files that a run reads besides --like: the chain of --chain and the shape of --shape, and
// the shape's file beside the report.
TEST(SameFile, ChainAndShapeFilesAreRefused) {
    TTempFolder folder;
    WriteFile(folder / "in.fa", ">1\nacgtacgt\n");
    WriteFile(folder / "g.fai", "chr1\t10\t6\t10\t11\n");
    // This run must succeed first: it leaves the r.json.chain that the next one both reads and
    // names as its output.
    const TChildResult made =
        RunChild(CliPath(), {"-q", "-s", "1", "--like", "in.fa", "--order", "1", "-o", "o.fa", "--report", "r.json"},
                 folder.Path());
    ASSERT_EQ(made.ExitStatus, 0) << made.Err;
    const std::string chain = ReadFile(folder / "r.json.chain");
    const TChildResult overChain = RunChild(
        CliPath(), {"-q", "-s", "1", "-l", "5", "--chain", "r.json.chain", "-o", "r.json.chain"}, folder.Path());
    EXPECT_EQ(overChain.ExitStatus, 2);
    EXPECT_EQ(overChain.Err, "quilem-cli: r.json.chain: the output and the --chain input are the same file\n");
    EXPECT_EQ(ReadFile(folder / "r.json.chain"), chain);
    const TChildResult overShape = RunChild(
        CliPath(), {"-q", "-s", "1", "--shape", "g.fai", "-o", "s.json.shape", "--report", "s.json"}, folder.Path());
    EXPECT_EQ(overShape.ExitStatus, 2);
    EXPECT_EQ(overShape.Err, "quilem-cli: s.json.shape: the report's shape file and the output are the same file\n");
    // Unlike the chain, this file never existed: the clash is between two names still to be
    // created, one of them derived from the report's.
    EXPECT_FALSE(std::filesystem::exists(folder / "s.json.shape"));
}

// A file beside the output that is named by a symbolic link replaces the file that the link
// leads to, and the link stays.
TEST(SideFile, ThroughASymbolicLinkReplacesItsTarget) {
    TTempFolder folder;
    Shell(folder, "mkdir real && echo old > real/r.json && ln -s real/r.json r.json");
    const TChildResult run =
        RunChild(CliPath(), {"-q", "-s", "1", "-l", "5", "-o", "x.fa", "--report", "r.json"}, folder.Path());
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // is_symlink looks at the name itself without following it, so a report renamed over the link
    // would fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "r.json"));
    // Read by its real path, to show that the new report reached the target in place of "old".
    EXPECT_NE(ReadFile(folder.Path() / "real" / "r.json").find("\"seed\": 1"), std::string::npos);
}

// Devices are shared by nature: two of a run's names may lead to one.
TEST(SameFile, DevicesAreNotTheSameFile) {
    TTempFolder folder;
    const TChildResult run =
        RunChild(CliPath(), {"-q", "-s", "1", "-o", "/dev/null", "--report", "/dev/null"}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
}

struct TUnindexedCase {
    const char* Name;
    const char* Output;
};

void PrintTo(const TUnindexedCase& c, std::ostream* out) {
    *out << c.Name;
}

class UnindexedOutput : public testing::TestWithParam<TUnindexedCase> {};

TEST_P(UnindexedOutput, IndexIsRefused) {
    TTempFolder folder;
    // Opening a fifo for writing normally blocks until a reader comes, and there is none here, so
    // the refusal has to come before such an open.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const std::string output = GetParam().Output;
    const TChildResult run = RunChild(CliPath(), {"-s", "1", "--index", "-o", output}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, "quilem-cli: --index: " + output +
                           " is not a regular file, and only the bytes of a regular file can be indexed: name one "
                           "with -o\n");
    // A relative name is looked up here in the test's own working directory, and on the next line
    // in the child's folder. For /dev/null both lines check /dev/null.fai, since joining an
    // absolute path to a folder drops the folder.
    EXPECT_FALSE(std::filesystem::exists(output + ".fai"));
    EXPECT_FALSE(std::filesystem::exists(folder / (output + ".fai")));
}

const TUnindexedCase kUnindexedCases[] = {
    {"device", "/dev/null"},
    {"fifo", "fifo"},
};

INSTANTIATE_TEST_SUITE_P(Table, UnindexedOutput, testing::ValuesIn(kUnindexedCases), TCaseName());

} // namespace
