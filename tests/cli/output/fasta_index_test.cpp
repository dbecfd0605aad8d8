// The index that quilem-cli writes with --index against the one that samtools faidx makes by
// reading the file, for plain and BGZF output in every layout.

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/arguments.h"
#include "tests/support/child_process.h"

namespace {

struct TIndexCase {
    const char* Name;
    std::vector<std::string> Args;
};

void PrintTo(const TIndexCase& c, std::ostream* out) {
    *out << c.Name;
}

class FastaIndex : public testing::TestWithParam<TIndexCase> {};

TEST_P(FastaIndex, EqualsWhatSamtoolsWrites) {
    TTempFolder folder;
    for (const std::string name : {"x.fa", "x.fa.gz"}) {
        const TChildResult run =
            RunChild(CliPath(), With(GetParam().Args, {"-q", "-j", "2", "--index", "-o", name}), folder.Path());
        ASSERT_EQ(run.ExitStatus, 0) << run.Err;
        const bool bgzf = name.ends_with(".gz");
        const std::string fai = ReadFile(folder / (name + ".fai"));
        const std::string gzi = bgzf ? ReadFile(folder / (name + ".gzi")) : "";
        std::filesystem::remove(folder / (name + ".fai"));
        std::filesystem::remove(folder / (name + ".gzi"));
        const TChildResult faidx = RunChild("/bin/sh", {"-c", "samtools faidx " + name}, folder.Path());
        ASSERT_EQ(faidx.ExitStatus, 0) << faidx.Err;
        EXPECT_EQ(fai, ReadFile(folder / (name + ".fai"))) << name;
        if (bgzf) {
            EXPECT_TRUE(gzi == ReadFile(folder / (name + ".gzi"))) << name << ": the .gzi differs";
        }
    }
}

// Many records over several BGZF blocks, long records cut into pieces, each kind of line.
const TIndexCase kIndexCases[] = {
    {"desktop_layout", {"-s", "1", "-l", "150", "-n", "3000"}},
    {"fasta_long_records", {"-s", "2", "-l", "1500000", "-n", "2", "--fasta", "--prefix", "chr"}},
    {"fasta_one_line", {"-s", "3", "-l", "100", "-n", "2000", "--fasta", "-w", "0"}},
    {"wrapped_whole_lines_with_blank_line", {"-s", "4", "-l", "140", "-n", "500", "-w", "70", "--upper"}},
    {"width_past_the_length", {"-s", "5", "-l", "50", "-n", "10", "--fasta", "-w", "80"}},
    {"slice_numbers_gain_a_digit", {"-s", "6", "-l", "30", "-n", "20", "--fasta", "--first-record", "95"}},
};

INSTANTIATE_TEST_SUITE_P(Table, FastaIndex, testing::ValuesIn(kIndexCases),
                         [](const testing::TestParamInfo<TIndexCase>& info) { return std::string(info.param.Name); });

TEST(FastaIndex, StandardOutputIsRefused) {
    TTempFolder folder;
    const TChildResult run = RunChild(CliPath(), {"-s", "1", "--index", "-o", "-"}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, "quilem-cli: --index: the standard output has no name to write the index beside: name a file "
                       "with -o\n");
    EXPECT_EQ(run.Out, "");
}

// What the folder holds, hidden names too: a temporary file left would show here.
std::string Listing(const TTempFolder& folder) {
    return RunChild("/bin/sh", {"-c", "ls -A | tr '\\n' ' '"}, folder.Path()).Out;
}

struct TStaleIndexCase {
    const char* Name;
    const char* Output;
    const char* Limit; // shell commands before the second run
    const char* Again; // the second run's arguments
    int Status;
};

void PrintTo(const TStaleIndexCase& c, std::ostream* out) {
    *out << c.Name;
}

class StaleIndex : public testing::TestWithParam<TStaleIndexCase> {};

// An index of an earlier run beside the bytes of a later one would have samtools hand out wrong
// letters with no error: a run that opens the output leaves none of its own that is not whole.
TEST_P(StaleIndex, NeverOutlivesTheBytesItDescribes) {
    const TStaleIndexCase& c = GetParam();
    TTempFolder folder;
    const std::string output = c.Output;
    const TChildResult first = RunChild(
        CliPath(), {"-q", "-s", "1", "-l", "1000", "-n", "1000", "-w", "60", "--index", "-o", output}, folder.Path());
    ASSERT_EQ(first.ExitStatus, 0) << first.Err;
    ASSERT_TRUE(std::filesystem::exists(folder / (output + ".fai")));
    const TChildResult again =
        RunChild("/bin/sh",
                 {"-c", std::string(c.Limit) + " exec " + CliPath() + " -q -s 1 " + c.Again + " --index -o " + output},
                 folder.Path());
    EXPECT_EQ(again.ExitStatus, c.Status) << again.Err;
    EXPECT_EQ(Listing(folder), output + " ");
}

const TStaleIndexCase kStaleIndexCases[] = {
    {"file_size_limit_plain", "st.fa", "ulimit -f 100;", "-l 1000 -n 1000 -w 70", 1},
    {"file_size_limit_bgzf", "st.fa.gz", "ulimit -f 100;", "-l 1000 -n 1000 -w 70", 1},
    {"length_zero", "st.fa", "", "-l 0 -n 5", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, StaleIndex, testing::ValuesIn(kStaleIndexCases),
                         [](const testing::TestParamInfo<TStaleIndexCase>& info) {
                             return std::string(info.param.Name);
                         });

// Interrupted after its output opened, a run leaves neither the output nor anything that
// described the output before.
TEST(FastaIndex, InterruptedRunLeavesNoSideFile) {
    TTempFolder folder;
    const std::vector<std::string> small = {"-q", "-s", "1",         "-l",      "100",      "-n",
                                            "5",  "-o", "big.fa.gz", "--index", "--report", "r.json"};
    ASSERT_EQ(RunChild(CliPath(), small, folder.Path()).ExitStatus, 0);
    TChildStreams streams;
    streams.WhileRunning = [&](int pid) {
        // The earlier index is emptied when the output opens (its name stays held until the new
        // one is renamed there).
        const auto stillHeld = [&] {
            std::error_code error;
            const auto size = std::filesystem::file_size(folder / "big.fa.gz.fai", error);
            return !error && size != 0;
        };
        for (int i = 0; i < 10000 && stillHeld(); ++i)
            ::usleep(1000);
        ::kill(pid, SIGTERM);
    };
    const TChildResult run = RunChild(
        CliPath(), {"-q", "-s", "1", "-l", "100000000", "-n", "50", "-o", "big.fa.gz", "--index", "--report", "r.json"},
        folder.Path(), streams);
    ASSERT_TRUE(run.Exited) << run.Signal;
    EXPECT_EQ(run.ExitStatus, 143);
    EXPECT_EQ(run.Err, "quilem-cli: interrupted by SIGTERM, big.fa.gz removed\n");
    EXPECT_EQ(Listing(folder), "");
}

// Interrupted while the index is written, a run leaves its whole output and no index cut short:
// the index only takes its name when whole.
TEST(FastaIndex, InterruptedIndexIsNeverCutShort) {
    TTempFolder folder;
    TChildStreams streams;
    streams.WhileRunning = [&](int pid) {
        const auto written = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
                if (entry.path().filename().string().starts_with(".x.fa.fai.") && entry.file_size() > 0)
                    return true;
            return false;
        };
        for (int i = 0; i < 20000 && !written(); ++i)
            ::usleep(500);
        ::kill(pid, SIGTERM);
    };
    const TChildResult run = RunChild(
        CliPath(), {"-q", "-s", "1", "-l", "10", "-n", "3000000", "-w", "0", "--desktop", "--index", "-o", "x.fa"},
        folder.Path(), streams);
    ASSERT_TRUE(run.Exited) << run.Signal;
    EXPECT_EQ(run.ExitStatus, 143) << run.Err;
    EXPECT_EQ(run.Err, "quilem-cli: interrupted by SIGTERM\n");
    EXPECT_EQ(Listing(folder), "x.fa ");
    // ">N", its line end, ten letters, two line ends: every record is there.
    std::uintmax_t whole = 0;
    for (std::uint32_t number = 1; number <= 3000000; ++number)
        whole += std::to_string(number).size() + 1 + 2 + 10 + 4;
    EXPECT_EQ(std::filesystem::file_size(folder / "x.fa"), whole);
}

} // namespace
