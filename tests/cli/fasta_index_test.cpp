// The index that quilem-cli writes with --index against the one that samtools faidx makes by
// reading the file, for plain and BGZF output in every layout.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// The arguments come in as a copy, so the case in the table stays unchanged for the second turn of
// the loop; the added options follow the case's own.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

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
        // Both turns pass the same options but for the name after -o, so that name alone tells
        // plain output from BGZF.
        const TChildResult run =
            RunChild(CliPath(), With(GetParam().Args, {"-q", "-j", "2", "--index", "-o", name}), folder.Path());
        ASSERT_EQ(run.ExitStatus, 0) << run.Err;
        const bool bgzf = name.ends_with(".gz");
        // samtools writes its indexes under these same names, so ours are read into memory and
        // removed first; left in place, they could end up compared with themselves.
        const std::string fai = ReadFile(folder / (name + ".fai"));
        const std::string gzi = bgzf ? ReadFile(folder / (name + ".gzi")) : "";
        std::filesystem::remove(folder / (name + ".fai"));
        // When there is no .gzi to remove, this returns false and does not throw, so the plain
        // turn needs no branch here.
        std::filesystem::remove(folder / (name + ".gzi"));
        const TChildResult faidx = RunChild("/bin/sh", {"-c", "samtools faidx " + name}, folder.Path());
        ASSERT_EQ(faidx.ExitStatus, 0) << faidx.Err;
        EXPECT_EQ(fai, ReadFile(folder / (name + ".fai"))) << name;
        // A .gzi is binary, so the two are compared inside EXPECT_TRUE: a failure names the file
        // and does not print the bytes.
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

// The prefix makes the suite Table/FastaIndex, which keeps it apart from the plain TEST below:
// GoogleTest fails a suite that mixes fixture classes.
INSTANTIATE_TEST_SUITE_P(Table, FastaIndex, testing::ValuesIn(kIndexCases),
                         [](const testing::TestParamInfo<TIndexCase>& info) { return std::string(info.param.Name); });

TEST(FastaIndex, StandardOutputIsRefused) {
    TTempFolder folder;
    const TChildResult run = RunChild(CliPath(), {"-s", "1", "--index", "-o", "-"}, folder.Path());
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, "quilem-cli: --index: the standard output has no name to write the index beside: name a file "
                       "with -o\n");
    // Nothing may have reached the standard output by the time the option is refused.
    EXPECT_EQ(run.Out, "");
}

} // namespace
