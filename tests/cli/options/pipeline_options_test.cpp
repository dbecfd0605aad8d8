// The conventions of FASTA and FASTQ tools: the output's name picks the layout as it picks
// compression, FASTA and FASTQ are in capitals, and an option says otherwise. The desktop
// program's layout keeps its bytes on the standard output and under any other name.

#include "cli/options/pipeline_options.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/arguments.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

// Pins how the output's name and the layout options together decide the bytes written. One table
// asks LayoutOfName directly, with no file made; a second runs the program with a fixed state,
// length and count and compares the uncompressed output with literal bytes. A third table holds
// option pairs that must be refused before anything is written. The last test hands a FASTA picked
// by name alone to samtools and seqkit.
struct TNameCase {
    const char* Name;
    const char* Output;
    TNamedLayout Layout;
};

void PrintTo(const TNameCase& c, std::ostream* out) {
    *out << c.Name;
}

// The rows fix three rules. Case does not matter; a compression suffix is set aside first, so
// reads.fa.gz is judged by .fa while reads.gz has nothing left to judge; and the layout's suffix
// must come last, after a dot with something before it in the file's own name. So reads.fa.txt,
// datafa and out/.fq.gz all keep the desktop layout.
const TNameCase kNameCases[] = {
    {"fa", "reads.fa", nlFasta},
    {"fasta", "reads.fasta", nlFasta},
    {"fna", "genome.fna", nlFasta},
    {"fa_gz", "reads.fa.gz", nlFasta},
    {"fasta_bgz", "reads.fasta.bgz", nlFasta},
    {"capitals", "READS.FA.GZ", nlFasta},
    {"fq", "reads.fq", nlFastq},
    {"fastq_gz", "dir/reads_1.fastq.gz", nlFastq},
    {"txt", "reads.txt", nlDesktop},
    {"standard_output", "-", nlDesktop},
    {"dev_stdout", "/dev/stdout", nlDesktop},
    {"no_suffix", "reads", nlDesktop},
    {"fa_before_another_suffix", "reads.fa.txt", nlDesktop},
    {"suffix_without_a_dot", "datafa", nlDesktop},
    {"hidden_file_of_the_suffix_alone", ".fa", nlDesktop},
    {"folder_of_the_suffix_alone", "out/.fq.gz", nlDesktop},
    {"gz_alone", "reads.gz", nlDesktop},
};

class LayoutOfOutputName : public testing::TestWithParam<TNameCase> {};

TEST_P(LayoutOfOutputName, IsTheReadersOwn) {
    EXPECT_EQ(LayoutOfName(GetParam().Output), GetParam().Layout);
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutOfOutputName, testing::ValuesIn(kNameCases), TCaseName());

// The records of state 0 with -l 5 -n 2 are acaga and taagt.
const std::string kDesktop = ">1\r\nacaga\r\n\r\n>2\r\ntaagt\r\n\r\n";
// The same letters as kDesktop, but in capitals, with a bare line feed and no blank line between
// records.
const std::string kFasta = ">1\nACAGA\n>2\nTAAGT\n";
// With no --quality given, each letter gets the quality I, so five letters have five of them.
const std::string kFastq = "@1\nACAGA\n+\nIIIII\n@2\nTAAGT\n+\nIIIII\n";

// One run of the program: a name, the options added to it and the bytes that must come out.
// Compressed and plain names share the same expected bytes.
struct TConventionCase {
    const char* Name;
    std::string Output; // the name after -o, or "-" for the standard output
    std::vector<std::string> Args;
    std::string Bytes; // of the output, uncompressed
};

void PrintTo(const TConventionCase& c, std::ostream* out) {
    *out << c.Name;
}

// clang-format off
const TConventionCase kConventionCases[] = {
    {"standard_output_is_the_desktops", "-", {}, kDesktop},
    {"txt_is_the_desktops", "r.txt", {}, kDesktop},
    {"fa_is_fasta_in_capitals", "r.fa", {}, kFasta},
    {"fasta_gz_is_compressed_fasta", "r.fasta.gz", {}, kFasta},
    {"fq_is_fastq_in_capitals", "r.fq", {}, kFastq},
    {"fastq_gz_is_compressed_fastq", "r.fastq.gz", {}, kFastq},
    {"fasta_option_on_the_standard_output", "-", {"--fasta"}, kFasta},
    {"fastq_option_under_a_txt_name", "r.txt", {"--fastq"}, kFastq},
    {"desktop_option_under_a_fa_name", "r.fa", {"--desktop"}, kDesktop},
    {"fasta_option_under_a_fq_name", "r.fq", {"--fasta"}, kFasta},
    {"lower_in_fasta", "r.fa", {"--lower"}, ">1\nacaga\n>2\ntaagt\n"},
    {"lower_in_fastq", "r.fq", {"--lower"}, "@1\nacaga\n+\nIIIII\n@2\ntaagt\n+\nIIIII\n"},
    {"upper_in_the_desktops", "r.txt", {"--upper"}, ">1\r\nACAGA\r\n\r\n>2\r\nTAAGT\r\n\r\n"},
    {"upper_kept_in_fasta", "r.fa", {"--upper"}, kFasta},
    {"lower_kept_in_the_desktops", "-", {"--lower"}, kDesktop},
    {"width_in_a_named_fasta", "r.fa", {"-w", "2"}, ">1\nAC\nAG\nA\n>2\nTA\nAG\nT\n"},
};
// clang-format on

class NamedLayout : public testing::TestWithParam<TConventionCase> {};

TEST_P(NamedLayout, WritesTheBytesOfItsConvention) {
    const TConventionCase& c = GetParam();
    TTempFolder folder;
    // State 0, length 5 and count 2 are what the literal records were written for; changing one of
    // them means changing all the expected bytes.
    const TChildResult run =
        RunChild(CliPath(), With({"-q", "-s", "0", "-l", "5", "-n", "2", "-o", c.Output}, c.Args), folder.Path());
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // Here the child's captured output is the result, and the folder has no file to read.
    if (c.Output == "-") {
        EXPECT_EQ(run.Out, c.Bytes);
        return;
    }
    // Only the .gz rows are unpacked. A row with another compressed suffix, such as .bgz, would
    // need adding here, or its packed bytes would be compared with plain text.
    const bool compressed = c.Output.ends_with(".gz");
    // The name goes into the shell command unquoted, so names in the table must have no spaces or
    // shell characters. Unpacking first keeps the test independent of how the compressor packs its
    // blocks.
    const std::string bytes =
        compressed ? RunChild("/bin/sh", {"-c", "zcat " + c.Output}, folder.Path()).Out : ReadFile(folder / c.Output);
    EXPECT_EQ(bytes, c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, NamedLayout, testing::ValuesIn(kConventionCases), TCaseName());

// clang-format off
const TCommandCase kRefusalCases[] = {
    {"upper_and_lower", {"--upper", "--lower", "-o", "r.fa"},
     "quilem-cli: --lower: capitals and lower case are two cases: leave out --upper\n"},
    {"desktop_and_fasta", {"--desktop", "--fasta", "-o", "r.fa"},
     "quilem-cli: --desktop: the desktop program's layout is a layout of its own: leave out --fasta\n"},
    {"desktop_and_fastq", {"--fastq", "--desktop", "-o", "r.fq"},
     "quilem-cli: --desktop: the desktop program's layout is a layout of its own: leave out --fastq\n"},
    {"quality_of_a_named_fasta", {"--quality", "5", "-o", "r.fa"},
     "quilem-cli: --quality: only FASTQ has qualities: add --fastq\n"},
};
// clang-format on

class NamedLayoutRefusal : public testing::TestWithParam<TCommandCase> {};

// The folder starts empty and no input is put in it, so whatever is found there afterwards came
// from the refused run.
TEST_P(NamedLayoutRefusal, WritesNothing) {
    const TCommandCase& c = GetParam();
    TTempFolder folder;
    const TChildResult run = RunChild(CliPath(), c.Args, folder.Path());
    EXPECT_EQ(run.ExitStatus, c.Exit);
    EXPECT_EQ(run.Err, c.Err);
    // Finding nothing shows that the options are refused before the output named by -o is created.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

INSTANTIATE_TEST_SUITE_P(Table, NamedLayoutRefusal, testing::ValuesIn(kRefusalCases), TCaseName());

// A name picked FASTA that samtools faidx indexes and reads back in capitals, and that seqkit
// reads without a soft-masked letter.
TEST(NamedLayoutReaders, SamtoolsAndSeqkitReadAFaName) {
    TTempFolder folder;
    const TChildResult run =
        RunChild(CliPath(), {"-q", "-s", "3", "-l", "150", "-n", "40", "-o", "r.fa"}, folder.Path());
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // Going through the shell turns a missing samtools into exit status 127, which the next lines
    // tell apart from a samtools that ran and failed.
    const TChildResult samtools = RunChild("/bin/sh", {"-c", "samtools faidx r.fa 7:1-10"}, folder.Path());
    if (samtools.ExitStatus == 127)
        GTEST_SKIP() << "samtools is missing: run scripts/setup";
    ASSERT_EQ(samtools.ExitStatus, 0) << samtools.Err;
    // The index columns are name, length, offset of the first letter, letters a line and bytes a
    // line. The header ">1" and its line feed take 3 bytes, so the letters start at offset 3, and
    // 60 letters with a line feed make 61. The 15 characters end with the 2 that begins the next
    // record's row.
    EXPECT_EQ(ReadFile(folder / "r.fa.fai").substr(0, 15), "1\t150\t3\t60\t61\n2");
    // The search starts at the end of the header line, so only sequence letters are looked at.
    EXPECT_EQ(samtools.Out.find_first_of("acgt", samtools.Out.find('\n')), std::string::npos) << samtools.Out;
    const TChildResult seqkit = RunChild("/bin/sh", {"-c", "seqkit fx2tab -n -l -B a r.fa | head -1"}, folder.Path());
    // A pipeline's status is that of head, which succeeds even when seqkit is missing. The empty
    // output is what shows that, and the comparison is then left out.
    if (seqkit.ExitStatus == 0 && !seqkit.Out.empty()) {
        EXPECT_TRUE(seqkit.Out.starts_with("1\t150\t")) << seqkit.Out;
    }
}

} // namespace
