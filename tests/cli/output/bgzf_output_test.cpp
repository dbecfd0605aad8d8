// Compressed output of quilem-cli read back by the readers of the field: gzip, zcat, Python's
// gzip (zlib), Biopython's BGZF reader, seqkit, bgzip and samtools (htslib). The uncompressed bytes are those of the
// plain run, and the compressed ones the same for every number of threads.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/arguments.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

// Runs quilem-cli in `folder`; it must succeed.
struct TCompressedCase {
    const char* Name;
    std::vector<std::string> Args;
    bool Indexable;                      // a layout that samtools faidx reads
    std::vector<std::string> Level = {}; // for the compressed runs
};

void PrintTo(const TCompressedCase& c, std::ostream* out) {
    *out << c.Name;
}

class BgzfOutput : public testing::TestWithParam<TCompressedCase> {};

TEST_P(BgzfOutput, EveryReaderReadsThePlainRun) {
    const TCompressedCase& c = GetParam();
    TTempFolder folder;
    RunCli(folder, With(c.Args, {"-o", "plain.fa"}));
    const std::string plain = ReadFile(folder / "plain.fa");
    const std::vector<std::string> compressed = With(c.Args, c.Level);
    RunCli(folder, With(compressed, {"-j", "1", "-o", "x.fa.gz"}));
    const std::string bytes = ReadFile(folder / "x.fa.gz");
    for (const char* threads : {"2", "8"}) {
        RunCli(folder, With(compressed, {"-j", threads, "-o", "y.fa.bgz"}));
        EXPECT_TRUE(ReadFile(folder / "y.fa.bgz") == bytes) << threads << " threads";
    }
    Shell(folder, "gzip -t x.fa.gz && bgzip -t x.fa.gz");
    // Compared as a whole: a difference would print megabytes.
    EXPECT_TRUE(Shell(folder, "zcat x.fa.gz") == plain) << "zcat";
    EXPECT_TRUE(
        Shell(folder, "python3 -c 'import gzip, sys; sys.stdout.buffer.write(gzip.open(\"x.fa.gz\").read())'") == plain)
        << "Python's gzip";
    EXPECT_TRUE(Shell(folder, "bgzip -dc x.fa.gz") == plain) << "bgzip";
    // Biopython lives in the system's Python, whatever python3 the PATH finds first.
    EXPECT_TRUE(Shell(folder, "/usr/bin/python3 -c 'import sys; from Bio import bgzf\n"
                              "with bgzf.BgzfReader(\"x.fa.gz\", \"rb\") as f:\n"
                              "    while block := f.read(65536): sys.stdout.buffer.write(block)'") == plain)
        << "Biopython";
    if (c.Indexable) {
        EXPECT_EQ(Shell(folder, "seqkit fx2tab -n -l x.fa.gz"), Shell(folder, "seqkit fx2tab -n -l plain.fa"));
    }
    if (c.Indexable) {
        Shell(folder, "samtools faidx x.fa.gz && samtools faidx plain.fa");
        EXPECT_EQ(ReadFile(folder / "x.fa.gz.fai"), ReadFile(folder / "plain.fa.fai"));
        // A region from the middle of the last record, read through the index.
        EXPECT_EQ(Shell(folder, "samtools faidx x.fa.gz r3:1000-1100"),
                  Shell(folder, "samtools faidx plain.fa r3:1000-1100"));
    }
}

// Long records are cut into pieces, short ones go many to a part; both over many blocks.
const TCompressedCase kCompressedCases[] = {
    {"fasta_long_records", {"-s", "1", "-l", "1500000", "-n", "3", "--fasta", "--prefix", "r"}, true},
    {"fasta_short_records", {"-s", "2", "-l", "150", "-n", "20000", "--fasta", "--prefix", "r"}, true},
    {"desktop_layout", {"-s", "3", "-l", "100", "-n", "30000"}, false},
    {"wrapped_upper_rna",
     {"-s", "4", "-l", "70001", "-n", "30", "-w", "77", "--upper", "--rna", "--prefix", "r"},
     false},
    {"one_block_only", {"-s", "5", "-l", "10", "-n", "3", "--fasta", "--prefix", "r"}, false},
    {"level_6", {"-s", "6", "-l", "200000", "-n", "3", "--fasta", "--prefix", "r"}, true, {"--level", "6"}},
    {"level_1", {"-s", "6", "-l", "100", "-n", "3000", "--fasta", "--prefix", "r"}, true, {"--level", "1"}},
    {"level_0_stores", {"-s", "6", "-l", "100", "-n", "3000"}, false, {"--level", "0"}},
    // Blocks of one distinct byte besides the end of the block: a code of two one-bit codes.
    {"one_letter_no_line_ends",
     {"-s", "7", "-a", "100", "-l", "300000", "-n", "3", "--fasta", "-w", "0", "--prefix", "r"},
     true},
    {"wide_upper", {"-s", "8", "-l", "90000", "-n", "4", "--fasta", "-w", "0", "--upper", "--prefix", "r"}, true},
    {"rna_desktop_layout", {"-s", "9", "-l", "333", "-n", "2000", "--rna"}, false},
    // Headers of many distinct bytes: blocks whose codes reach far deeper than the letters'.
    {"long_prefix",
     {"-s", "10", "-l", "50", "-n", "3000", "--fasta", "--prefix",
      "The_Quick-Brown.Fox|Jumps;Over:The+Lazy=Dog@0123456789_abcdefghijklmnopqrstuvwxyz_"},
     false},
    {"skewed_composition", {"-s", "11", "-a", "85", "-c", "5", "-g", "5", "-l", "1000", "-n", "300"}, false},
    {"empty_output", {"-s", "12", "-l", "10", "-n", "0"}, false},
};

INSTANTIATE_TEST_SUITE_P(Table, BgzfOutput, testing::ValuesIn(kCompressedCases), TCaseName());

// Slices without the end-of-file block, and a last one with it, joined with cat: one BGZF file
// of the whole run.
TEST(BgzfOutput, JoinedSlicesAreTheWholeRun) {
    TTempFolder folder;
    const std::vector<std::string> values{"-s", "9", "-l", "50000", "--fasta"};
    RunCli(folder, With(values, {"-n", "30", "-o", "whole.fa"}));
    RunCli(folder, With(values, {"-n", "11", "-o", "1.fa.gz", "--no-eof-block"}));
    RunCli(folder, With(values, {"-n", "10", "--first-record", "12", "-o", "2.fa.gz", "--no-eof-block", "-j", "2"}));
    RunCli(folder, With(values, {"-n", "9", "--first-record", "22", "-o", "3.fa.gz"}));
    Shell(folder, "cat 1.fa.gz 2.fa.gz 3.fa.gz > joined.fa.gz && bgzip -t joined.fa.gz && gzip -t joined.fa.gz");
    EXPECT_TRUE(Shell(folder, "zcat joined.fa.gz") == ReadFile(folder / "whole.fa"));
    const TChildResult faidx = RunChild("/bin/sh", {"-c", "samtools faidx joined.fa.gz 30:49990-50000"}, folder.Path());
    EXPECT_EQ(faidx.ExitStatus, 0);
    EXPECT_EQ(faidx.Err, "") << "no warning of a missing end-of-file block";
}

// Level 1 is libdeflate's in the very blocks of bgzip: the same bytes as bgzip -l 1 of the
// plain file.
TEST(BgzfOutput, LevelOneIsBgzipLevelOne) {
    TTempFolder folder;
    const std::vector<std::string> values{"-s", "13", "-l", "1000", "-n", "300", "--fasta"};
    RunCli(folder, With(values, {"-o", "plain.fa"}));
    RunCli(folder, With(values, {"-o", "x.fa.gz", "--level", "1", "-j", "3"}));
    Shell(folder, "bgzip -l 1 -c plain.fa > bgzip.fa.gz");
    EXPECT_TRUE(ReadFile(folder / "x.fa.gz") == ReadFile(folder / "bgzip.fa.gz"));
}

// Without --level, the literal coder: smaller than level 1 on nucleotide text.
TEST(BgzfOutput, DefaultIsSmallerThanLevelOne) {
    TTempFolder folder;
    const std::vector<std::string> values{"-s", "14", "-l", "100000", "-n", "20", "--fasta"};
    RunCli(folder, With(values, {"-o", "literal.fa.gz"}));
    RunCli(folder, With(values, {"-o", "level1.fa.gz", "--level", "1"}));
    EXPECT_LT(ReadFile(folder / "literal.fa.gz").size(), ReadFile(folder / "level1.fa.gz").size() * 9 / 10);
}

TEST(BgzfOutput, CompressToStandardOutput) {
    TTempFolder folder;
    const std::vector<std::string> values{"-s", "10", "-l", "1000", "-n", "100"};
    RunCli(folder, With(values, {"-o", "plain.txt"}));
    EXPECT_EQ(Shell(folder, CliPath() + " -q -s 10 -l 1000 -n 100 --compress -o - | zcat"),
              ReadFile(folder / "plain.txt"));
}

class BgzfRefused : public testing::TestWithParam<TCommandCase> {};

TEST_P(BgzfRefused, NothingIsWritten) {
    const TCommandCase& c = GetParam();
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), With(c.Args, {"-s", "1"}), folder.Path());
    EXPECT_EQ(result.ExitStatus, c.Exit);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

const TCommandCase kRefusedCases[] = {
    {"xz",
     {"-o", "reads.fa.xz"},
     "quilem-cli: -o: 'reads.fa.xz' names xz compression, which is not written; name the file .gz or .bgz for BGZF "
     "(gzip), or leave the suffix out for plain text\n"},
    {"bzip2_in_capitals",
     {"--output=R.BZ2"},
     "quilem-cli: --output: 'R.BZ2' names bzip2 compression, which is not written; name the file .gz or .bgz for "
     "BGZF (gzip), or leave the suffix out for plain text\n"},
    {"zstd",
     {"-o", "r.zst"},
     "quilem-cli: -o: 'r.zst' names zstd compression, which is not written; name the file .gz or .bgz for BGZF "
     "(gzip), or leave the suffix out for plain text\n"},
    {"level_out_of_range", {"-o", "r.gz", "--level", "13"}, "quilem-cli: --level: '13' is not a number 0..12\n"},
    {"level_of_plain_text",
     {"-o", "r.fa", "--level", "3"},
     "quilem-cli: --level: only compressed output has a level: name the file .gz or .bgz, or add --compress\n"},
    {"no_eof_block_of_plain_text",
     {"-o", "r.fa", "--no-eof-block"},
     "quilem-cli: --no-eof-block: only compressed output has an end-of-file block: name the file .gz or .bgz, or "
     "add --compress\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, BgzfRefused, testing::ValuesIn(kRefusedCases), TCaseName());

} // namespace
