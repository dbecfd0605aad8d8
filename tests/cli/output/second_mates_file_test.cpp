// The second mates' file of --paired takes the rules of the output: it is compressed or not by
// its own name, with the same refusals of other compressions; a folder, or a device that takes no
// byte, stops the run before the first file is written; and when the reader of the output stops,
// the run stops before the second file and says so.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/arguments.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"
#include "tests/support/temp_folder.h"

namespace {

const std::vector<std::string> kPairs = {"-s", "3", "--fastq", "-l", "20", "-n", "3"};

enum TKind { kdPlain, kdBgzf, kdNone };

TKind KindOf(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path))
        return kdNone;
    const std::string bytes = ReadFile(path);
    return bytes.starts_with("\x1f\x8b\x08\x04") ? kdBgzf : kdPlain;
}

// Args come after kPairs.
struct TNameCase : TCommandCase {
    TKind First;  // 1.fq... : the output's kind
    TKind Second; // the second file's
};

void PrintTo(const TNameCase& c, std::ostream* out) {
    *out << c.Name;
}

// clang-format off
const TNameCase kNameCases[] = {
    {"plain_then_gzip", {"-o", "p1.fq", "--paired", "p2.fq.gz"}, "", 0, kdPlain, kdBgzf},
    {"gzip_then_plain", {"-o", "p1.fq.gz", "--paired", "p2.fq"}, "", 0, kdBgzf, kdPlain},
    {"bgz_suffix_in_capitals", {"-o", "p1.fq", "--paired", "p2.fq.BGZ"}, "", 0, kdPlain, kdBgzf},
    // --compress is the output's, for an output without a name such as -; the second file has one.
    {"compress_is_the_outputs", {"-o", "p1.fq", "--paired", "p2.fq", "--compress"}, "", 0, kdBgzf, kdPlain},
    {"level_of_the_second_file_alone", {"-o", "p1.fq", "--paired", "p2.fq.gz", "--level", "6"}, "", 0, kdPlain,
     kdBgzf},
    {"level_of_neither_file", {"-o", "p1.fq", "--paired", "p2.fq", "--level", "6"},
     "quilem-cli: --level: only compressed output has a level: name the file .gz or .bgz, or add --compress\n", 2,
     kdNone, kdNone},
    {"bzip2_refused", {"-o", "p1.fq", "--paired", "p2.fq.bz2"},
     "quilem-cli: --paired: 'p2.fq.bz2' names bzip2 compression, which is not written; name the file .gz or .bgz "
     "for BGZF (gzip), or leave the suffix out for plain text\n", 2, kdNone, kdNone},
    {"zstd_refused", {"-o", "p1.fq.gz", "--paired", "p2.fq.zst"},
     "quilem-cli: --paired: 'p2.fq.zst' names zstd compression, which is not written; name the file .gz or .bgz "
     "for BGZF (gzip), or leave the suffix out for plain text\n", 2, kdNone, kdNone},
    // Tried before the first file is touched, as the other side files are.
    {"second_file_a_folder", {"-o", "p1.fq", "--paired", "dir"}, "quilem-cli: write dir: Is a directory.\n", 1, kdNone,
     kdNone},
    {"second_file_a_full_device", {"-o", "p1.fq", "--paired", "/dev/full"},
     "quilem-cli: write /dev/full: No space left on device.\n", 1, kdNone, kdNone},
    {"second_file_a_device_that_takes_bytes", {"-o", "p1.fq", "--paired", "/dev/null"}, "", 0, kdPlain, kdNone},
};
// clang-format on

class SecondMatesName : public testing::TestWithParam<TNameCase> {};

TEST_P(SecondMatesName, CompressesOrRefusesItsOwnName) {
    const TNameCase& c = GetParam();
    TTempFolder folder;
    std::filesystem::create_directory(folder.Path() / "dir");
    const TChildResult result = RunChild(CliPath(), With(With({"-q"}, kPairs), c.Args), folder.Path());
    EXPECT_EQ(result.ExitStatus, c.Exit);
    EXPECT_EQ(result.Err, c.Err);
    const std::string first = c.Args[1];
    const std::string second = c.Args[3];
    EXPECT_EQ(KindOf(folder.Path() / first), c.First) << first;
    if (!second.starts_with("/dev/") && second != "dir") {
        EXPECT_EQ(KindOf(folder.Path() / second), c.Second) << second;
    }
    if (c.Exit != 0)
        return;
    // Read back by the name's own reader, both files hold the mates of the same pairs.
    const auto text = [&](const std::string& name, TKind kind) {
        return Shell(folder, (kind == kdBgzf ? "gzip -dc " : "cat ") + name + " | sed -n 1p");
    };
    EXPECT_EQ(text(first, c.First), "@1/1\n");
    if (c.Second != kdNone) {
        EXPECT_EQ(text(second, c.Second), "@1/2\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SecondMatesName, testing::ValuesIn(kNameCases), TCaseName());

// --check makes both files again, each compressed as its name says.
TEST(SecondMatesName, CheckMakesEachFileByItsName) {
    TTempFolder folder;
    RunCli(folder, With(kPairs, {"-o", "p1.fq", "--paired", "p2.fq.gz", "--level", "3", "--report", "r.json"}));
    const TChildResult result = RunChild(CliPath(), {"--check", "r.json"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
}

// The first file goes to a reader that stops after its first bytes: the run stops there, and
// the second file, which would pair with records that the reader never took, is not written.
TEST(SecondMatesFile, ReaderOfTheOutputStopsTheRun) {
    TTempFolder folder;
    Shell(folder, "printf earlier > r2.fq");
    TChildStreams streams;
    streams.Out = smPipe;
    streams.OutKeep = 100;
    const TChildResult result =
        RunChild(CliPath(), {"-q", "-s", "1", "--fastq", "-l", "150", "-n", "2000000", "-o", "-", "--paired", "r2.fq"},
                 folder.Path(), streams);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, "quilem-cli: the reader of the output stopped, and so does the run: the second mates' file "
                          "r2.fq is not written\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "r2.fq"));
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
}

// Two FIFOs read one after the other (cat R1 R2): the first one's reader sees its end when its
// records are written, before the second one is opened, so the run never waits on itself.
TEST(SecondMatesFile, FifosReadOneAfterTheOther) {
    TTempFolder folder;
    const std::string both = Shell(folder, "mkfifo f1 f2; timeout 10 cat f1 f2 > both.fq & timeout 10 '" + CliPath() +
                                               "' -q -s 1 --fastq -l 20 -n 10 -o f1 --paired f2; echo $?; wait");
    EXPECT_EQ(both, "0\n");
    const std::string reads = ReadFile(folder.Path() / "both.fq");
    EXPECT_EQ(std::count(reads.begin(), reads.end(), '\n'), 80);
    EXPECT_TRUE(reads.starts_with("@1/1\n")) << reads.substr(0, 10);
    EXPECT_NE(reads.find("@1/2\n"), std::string::npos);
}

} // namespace
