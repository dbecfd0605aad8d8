// What an earlier run left beside the files of a run that writes none of it: an index of the
// bytes that the run replaces goes (and stderr says so), as do a report's chain and shape that the
// new report has none of; a file that the run reads stays; a run of no records writes no index.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command_case.h"
#include "tests/support/temp_folder.h"

namespace {

struct TStaleCase : TCommandCase {
    std::string Setup; // a shell command run in the folder first: the earlier run
    std::vector<std::string> Gone;
    std::vector<std::string> Kept = {};
};

void PrintTo(const TStaleCase& c, std::ostream* out) {
    *out << c.Name;
}

const std::string kEarlierIndex = "printf '1\\t1000\\t3\\t1000\\t1001\\n' > g.fa.fai; ";

// clang-format off
const TStaleCase kStaleCases[] = {
    {"index_of_a_file_written_without_one",
     {"-s", "2", "-l", "1000", "-n", "10", "--fasta", "-w", "70", "-o", "g.fa"},
     "quilem-cli: g.fa.fai is removed: it indexed the bytes of g.fa that this run replaced\n", 0, kEarlierIndex, {"g.fa.fai"}},
    {"quiet_run_removes_it_all_the_same", {"-q", "-n", "10", "-o", "g.fa"}, "", 0, kEarlierIndex, {"g.fa.fai"}},
    {"both_indexes_of_a_compressed_file",
     {"-q", "-n", "10", "-o", "g.fa.gz"}, "", 0, "printf x > g.fa.gz.fai; printf x > g.fa.gz.gzi", {"g.fa.gz.fai", "g.fa.gz.gzi"}},
    // An indexed plain file has no .gzi.
    {"gzi_of_a_file_now_plain", {"-q", "-n", "10", "-o", "g.fa", "--index"}, "", 0, "printf x > g.fa.gzi", {"g.fa.gzi"},
     {"g.fa.fai"}},
    {"index_of_the_second_mates",
     {"--fastq", "-s", "1", "-n", "10", "-o", "x.fq", "--paired", "y.fq"},
     "quilem-cli: y.fq.fai is removed: it indexed the bytes of y.fq that this run replaced\n", 0, "printf x > y.fq.fai", {"y.fq.fai"}},
    {"chain_and_shape_of_the_report_replaced",
     {"-q", "-n", "10", "-o", "g.fa", "--report", "r.json"}, "", 0, "printf x > r.json.chain; printf x > r.json.shape", {"r.json.chain", "r.json.shape"}, {"r.json"}},
    // The index that --shape reads is the run's input, never removed.
    {"index_read_as_the_shape", {"-q", "-s", "1", "--shape", "g.fa.fai", "-o", "g.fa"}, "", 0, kEarlierIndex, {},
     {"g.fa.fai", "g.fa"}},
    // A run of no records writes no index, compressed or not, and leaves none of an earlier run.
    {"no_records_no_index", {"-q", "-n", "0", "-o", "g.fa", "--index"}, "", 0, kEarlierIndex, {"g.fa.fai"}, {"g.fa"}},
    {"no_records_no_compressed_index", {"-q", "-n", "0", "-o", "g.fa.gz", "--index"}, "", 0, "",
     {"g.fa.gz.fai", "g.fa.gz.gzi"}, {"g.fa.gz"}},
    {"no_pairs_no_index", {"-q", "--fastq", "-n", "0", "-o", "x.fq", "--paired", "y.fq.gz", "--index"}, "", 0, "",
     {"x.fq.fai", "y.fq.gz.fai", "y.fq.gz.gzi"}, {"x.fq", "y.fq.gz"}},
};
// clang-format on

class StaleSideFile : public testing::TestWithParam<TStaleCase> {};

TEST_P(StaleSideFile, GoesWithTheBytesItDescribed) {
    const TStaleCase& c = GetParam();
    TTempFolder folder;
    if (!c.Setup.empty())
        Shell(folder, c.Setup);
    const TChildResult result = RunChild(CliPath(), c.Args, folder.Path());
    EXPECT_EQ(result.ExitStatus, c.Exit) << result.Err;
    EXPECT_EQ(result.Err, c.Err);
    for (const std::string& name : c.Gone)
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (const std::string& name : c.Kept)
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, StaleSideFile, testing::ValuesIn(kStaleCases), TCaseName());

// samtools reads the letters of the new file, not those that the removed index points at.
TEST(StaleSideFile, SamtoolsReadsTheNewLetters) {
    if (RunChild("/bin/sh", {"-c", "command -v samtools"}, std::filesystem::temp_directory_path()).ExitStatus != 0)
        GTEST_SKIP() << "samtools is missing";
    TTempFolder folder;
    RunCli(folder, {"-s", "1", "-l", "1000", "-n", "10", "--fasta", "-o", "g.fa", "--index"});
    RunCli(folder, {"-s", "2", "-l", "1000", "-n", "10", "--fasta", "-w", "70", "-o", "g.fa"});
    RunCli(folder, {"-s", "2", "-l", "1000", "-n", "1", "--first-record", "3", "--fasta", "-w", "0", "-o", "r3.fa"});
    const std::string letters = Shell(folder, "sed -n 2p r3.fa | cut -c61-80");
    EXPECT_EQ(Shell(folder, "samtools faidx g.fa 3:61-80 | sed -n 2p"), letters);
}

} // namespace
