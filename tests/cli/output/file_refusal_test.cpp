// quilem-cli refuses, before anything is written, a run whose files would destroy one another
// (the output, the report, the index and the --like input as one file), and an index beside an
// output that keeps no bytes to describe.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/child_process.h"

namespace {

struct TSameFileCase {
    const char* Name;
    const char* Setup; // a shell command in the folder, before the run
    std::vector<std::string> Args;
    const char* Line;
};

void PrintTo(const TSameFileCase& c, std::ostream* out) {
    *out << c.Name;
}

class SameFile : public testing::TestWithParam<TSameFileCase> {};

TEST_P(SameFile, IsRefusedBeforeAnythingIsWritten) {
    const TSameFileCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "in.fa", ">1\nacgt\n");
    WriteFile(folder / "x.fa", ">1\nacgt\n");
    WriteFile(folder / "x.fa.fai", "1\t4\t3\t4\t5\n");
    Shell(folder, c.Setup);
    const std::string before = Shell(folder, "ls -aR; for f in *; do [ -f \"$f\" ] && cat \"$f\"; done; true");
    std::vector<std::string> args = {"-s", "1", "-l", "10", "-n", "3"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TChildResult run = RunChild(CliPath(), args, folder.Path());
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, std::string("quilem-cli: ") + c.Line + "\n");
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Shell(folder, "ls -aR; for f in *; do [ -f \"$f\" ] && cat \"$f\"; done; true"), before);
}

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
    {"symbolic_link_to_the_index",
     "ln -s x.fa.fai r.json",
     {"-o", "x.fa", "--index", "--report", "r.json"},
     "r.json: the report and the index are the same file"},
};

INSTANTIATE_TEST_SUITE_P(Table, SameFile, testing::ValuesIn(kSameFileCases),
                         [](const testing::TestParamInfo<TSameFileCase>& info) {
                             return std::string(info.param.Name);
                         });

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
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const std::string output = GetParam().Output;
    const TChildResult run = RunChild(CliPath(), {"-s", "1", "--index", "-o", output}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, "quilem-cli: --index: " + output +
                           " is not a regular file, and only the bytes of a regular file can be indexed: name one "
                           "with -o\n");
    EXPECT_FALSE(std::filesystem::exists(output + ".fai"));
    EXPECT_FALSE(std::filesystem::exists(folder / (output + ".fai")));
}

const TUnindexedCase kUnindexedCases[] = {
    {"device", "/dev/null"},
    {"fifo", "fifo"},
};

INSTANTIATE_TEST_SUITE_P(Table, UnindexedOutput, testing::ValuesIn(kUnindexedCases),
                         [](const testing::TestParamInfo<TUnindexedCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
