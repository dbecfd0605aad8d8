// FASTQ output and pairs of reads as a user runs them: the rules of --fastq, --quality and
// --paired, the same bytes on every thread count and in joined slices, the index of samtools
// fqidx, a second file that is never left half written, and the readers of the field (seqkit,
// samtools import, Biopython, fastp and cutadapt), each skipped with its reason when missing.

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/arguments.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

// Runs quilem-cli in `folder`; it must succeed.
bool Installed(const std::string& program) {
    return RunChild("/bin/sh", {"-c", "command -v " + program}, std::filesystem::temp_directory_path()).ExitStatus == 0;
}

// The records of state 0 with -l 5 -n 2: acaga and taagt (cli_command_test's known records), in
// capitals as FASTQ writes them.
const std::string kKnownFastq = "@1\nACAGA\n+\nIIIII\n@2\nTAAGT\n+\nIIIII\n";

struct TOptionCase : TCommandCase {
    std::string Output = {}; // x.fq's bytes; with exit 2 there is no x.fq
    std::string Mates = {};  // y.fq's bytes, with --paired y.fq
    // A shell command run in the case's folder first.
    std::string Setup = {};
};

void PrintTo(const TOptionCase& c, std::ostream* out) {
    *out << c.Name;
}

// clang-format off
const TOptionCase kOptionCases[] = {
    {"known_records", {"-s", "0", "-l", "5", "-n", "2", "--fastq", "-o", "x.fq"}, "", 0, kKnownFastq},
    {"quality_hash_prefix_upper", {"-s", "0", "-l", "5", "-n", "2", "--fastq", "--quality", "#", "--prefix", "r",
                                   "--upper", "-o", "x.fq"}, "", 0,
     "@r1\nACAGA\n+\n#####\n@r2\nTAAGT\n+\n#####\n"},
    {"quality_lowest_and_highest", {"-s", "0", "-l", "5", "-n", "1", "--fastq", "--quality=!", "--rna", "-o", "x.fq"}, "",
     0, "@1\nACAGA\n+\n!!!!!\n"},
    {"lower_case_asked_for", {"-s", "0", "-l", "5", "-n", "2", "--fastq", "--lower", "-o", "x.fq"}, "", 0,
     "@1\nacaga\n+\nIIIII\n@2\ntaagt\n+\nIIIII\n"},
    // The name alone asks for FASTQ, compressed or not.
    {"fastq_by_the_name", {"-s", "0", "-l", "5", "-n", "2", "-o", "x.fq"}, "", 0, kKnownFastq},
    {"paired_by_the_name", {"-s", "0", "-l", "5", "-n", "1", "-o", "x.fq", "--paired", "y.fq"}, "", 0,
     "@1/1\nACAGA\n+\nIIIII\n", "@1/2\nTAAGT\n+\nIIIII\n"},
    {"width_zero_is_fastqs_own", {"-s", "0", "-l", "5", "-n", "2", "--fastq", "-w", "0", "-o", "x.fq"}, "", 0,
     kKnownFastq},
    // Pair K is records 2K-1 and 2K: the known records are pair 1's mates.
    {"paired_known_records", {"-s", "0", "-l", "5", "-n", "1", "--fastq", "-o", "x.fq", "--paired", "y.fq"}, "", 0,
     "@1/1\nACAGA\n+\nIIIII\n", "@1/2\nTAAGT\n+\nIIIII\n"},
    {"paired_stale_second_file_replaced", {"-s", "0", "-l", "5", "-n", "1", "--fastq", "-o", "x.fq", "--paired",
                                           "y.fq"}, "", 0, "@1/1\nACAGA\n+\nIIIII\n", "@1/2\nTAAGT\n+\nIIIII\n",
     "printf stale > y.fq"},

    {"quality_two_characters", {"--fastq", "--quality", "II", "-o", "x.fq"},
     "quilem-cli: --quality: 'II' is not one character ! to ~\n", 2},
    {"quality_empty", {"--fastq", "--quality", "", "-o", "x.fq"},
     "quilem-cli: --quality: '' is not one character ! to ~\n", 2},
    {"quality_blank", {"--fastq", "--quality", " ", "-o", "x.fq"},
     "quilem-cli: --quality: ' ' is not one character ! to ~\n", 2},
    {"quality_outside_ascii", {"--fastq", "--quality", "\xc3\xa9", "-o", "x.fq"},
     "quilem-cli: --quality: '\xc3\xa9' is not one character ! to ~\n", 2},
    {"quality_without_fastq", {"--quality", "5", "-o", "x.fa"},
     "quilem-cli: --quality: only FASTQ has qualities: add --fastq\n", 2},
    {"fastq_with_fasta", {"--fasta", "--fastq", "-o", "x.fq"},
     "quilem-cli: --fastq: FASTQ and FASTA are two layouts: leave out --fasta\n", 2},
    {"fastq_with_a_width", {"--fastq", "--width", "60", "-o", "x.fq"},
     "quilem-cli: --width: FASTQ puts each read on one line: leave out -w with --fastq\n", 2},
    {"fastq_width_by_the_name", {"--width", "60", "-o", "x.fq"},
     "quilem-cli: --width: FASTQ, which the output's name asks for, puts each read on one line: leave out -w, or "
     "add --fasta or --desktop\n", 2},
    // A read set as the shape: null reads of its names and lengths.
    {"fastq_with_a_shape", {"-s", "0", "--fastq", "--shape", "g.fai", "-o", "x.fq"}, "", 0,
     "@chr1\nACAGATGTTA\n+\nIIIIIIIIII\n", {}, "printf 'chr1\\t10\\t6\\t10\\t11\\n' > g.fai"},
    {"fastq_shaped_by_a_read_set", {"-s", "0", "--shape", "r.fq", "-o", "x.fq"}, "", 0,
     "@read_a\nACAGATGTTA\n+\nIIIIIIIIII\n@read_b\nACC\n+\nIII\n", {},
     "printf '@read_a one\\nNNNNNNNNNN\\n+\\n##########\\n@read_b\\nNNN\\n+\\n###\\n' > r.fq"},
    {"paired_with_a_shape", {"--fastq", "--shape", "g.fai", "-o", "x.fq", "--paired", "y.fq"},
     "quilem-cli: --paired: cannot go with --shape, whose FILE gives each record its own name and length: write the "
     "reads of a shape to one file\n", 2, {}, {}, "printf 'chr1\\t10\\t6\\t10\\t11\\n' > g.fai"},
    {"paired_without_fastq", {"--paired", "y.fq", "-o", "x.fa"},
     "quilem-cli: --paired: pairs of reads are written as FASTQ: add --fastq\n", 2},
    {"paired_to_the_standard_output", {"--fastq", "--paired", "-", "-o", "x.fq"},
     "quilem-cli: --paired: the second mates go to a file of their own: name one\n", 2},
    // Length 0 creates or empties both files, as it does the output.
    {"paired_length_zero_empties_both", {"-s", "0", "-l", "0", "-n", "3", "--fastq", "-o", "x.fq", "--paired", "y.fq"}, "",
     0, "", "", "printf stale > x.fq; printf stale > y.fq"},
    {"paired_empty_name", {"--fastq", "--paired", "", "-o", "x.fq"}, "quilem-cli: --paired: the file name is empty\n", 2},
    // The second file is one more file that the run writes, held apart from all the others.
    {"paired_is_the_output", {"--fastq", "-o", "x.fq", "--paired", "./x.fq"},
     "quilem-cli: ./x.fq: the second mates' file and the output are the same file\n", 2},
    {"paired_is_the_report", {"--fastq", "-o", "x.fq", "--paired", "r.json", "--report", "r.json"},
     "quilem-cli: r.json: the report and the second mates' file are the same file\n", 2},
    {"paired_is_the_index", {"--fastq", "-o", "x.fq", "--paired", "x.fq.fai", "--index"},
     "quilem-cli: x.fq.fai: the index and the second mates' file are the same file\n", 2},
    {"paired_index_is_the_output", {"--fastq", "-o", "y.fq.fai", "--paired", "y.fq", "--index"},
     "quilem-cli: y.fq.fai: the second mates' index and the output are the same file\n", 2},
    {"paired_is_the_like_input", {"--fastq", "-o", "x.fq", "--paired", "s.fq", "--like", "s.fq"},
     "quilem-cli: s.fq: the second mates' file and the --like input are the same file\n", 2, {}, {},
     "printf '@s\\nacgt\\n+\\nIIII\\n' > s.fq"},
    {"paired_index_of_a_device", {"--fastq", "-o", "x.fq", "--paired", "/dev/null", "--index"},
     "quilem-cli: --index: /dev/null is not a regular file, and only the bytes of a regular file can be indexed: "
     "name one with --paired\n", 2},
    // Its folder is tried before anything is written.
    {"paired_missing_folder", {"--fastq", "-o", "x.fq", "--paired", "nowhere/y.fq"},
     "quilem-cli: write nowhere/y.fq: No such file or directory.\n", 1},
};
// clang-format on

class FastqOptions : public testing::TestWithParam<TOptionCase> {};

TEST_P(FastqOptions, Run) {
    const TOptionCase& c = GetParam();
    TTempFolder folder;
    if (!c.Setup.empty()) {
        ASSERT_EQ(RunChild("/bin/sh", {"-c", c.Setup}, folder.Path()).ExitStatus, 0) << c.Setup;
    }
    const TChildResult result = RunChild(CliPath(), c.Args, folder.Path());
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, c.Exit);
    EXPECT_EQ(result.Err, c.Err);
    if (c.Exit != 0) {
        EXPECT_FALSE(std::filesystem::exists(folder / "x.fq"));
        return;
    }
    EXPECT_EQ(ReadFile(folder / "x.fq"), c.Output);
    if (std::find(c.Args.begin(), c.Args.end(), "--paired") != c.Args.end()) {
        EXPECT_EQ(ReadFile(folder / "y.fq"), c.Mates);
    }
    // No temporary file is left beside them: their names start with a dot.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Table, FastqOptions, testing::ValuesIn(kOptionCases), TCaseName());

struct TRunCase {
    const char* Name;
    std::vector<std::string> Args;
    std::uint32_t Count;
    bool Paired;
};

void PrintTo(const TRunCase& c, std::ostream* out) {
    *out << c.Name;
}

// Short reads go many to a thread's part; a long one is cut into pieces of letters and pieces
// of qualities.
const TRunCase kRunCases[] = {
    {"short_reads", {"-s", "3", "-l", "150", "--prefix", "read"}, 40000, false},
    {"long_reads", {"-s", "4", "-l", "2500000", "--quality", "5"}, 3, false},
    {"pairs_of_short_reads", {"-s", "5", "-l", "100", "--upper"}, 30001, true},
    {"pairs_of_long_reads", {"-s", "6", "-l", "1500000", "--rna"}, 3, true},
};

class FastqRun : public testing::TestWithParam<TRunCase> {
protected:
    // The run of the case's values with `more` (whose -n counts), into NAME (and NAME's mates'
    // file), its bytes and those of the mates' file.
    std::vector<std::string> Files(const std::vector<std::string>& more, const std::string& name) {
        std::vector<std::string> values = {"--fastq", "-o", name + Suffix};
        // A slice's own count, given once: an option given twice is refused.
        if (std::find(more.begin(), more.end(), "-n") == more.end())
            values = With(values, {"-n", std::to_string(GetParam().Count)});
        std::vector<std::string> args = With(With(GetParam().Args, values), more);
        if (GetParam().Paired)
            args = With(args, {"--paired", name + "_2" + Suffix});
        RunCli(Folder, args);
        std::vector<std::string> bytes = {ReadFile(Folder / (name + Suffix))};
        if (GetParam().Paired)
            bytes.push_back(ReadFile(Folder / (name + "_2" + Suffix)));
        return bytes;
    }

    TTempFolder Folder;
    std::string Suffix = ".fq";
};

// Every thread count makes the same files, plain and compressed.
TEST_P(FastqRun, ThreadsMakeTheSameBytes) {
    for (const char* suffix : {".fq", ".fq.gz"}) {
        Suffix = suffix;
        const std::vector<std::string> single = Files({"-j", "1"}, "one");
        for (const char* threads : {"2", "4", "8"})
            EXPECT_TRUE(Files({"-j", threads}, std::string("many") + threads) == single) << threads << suffix;
    }
}

// Every draw path that this processor runs makes the same files as the fastest one.
TEST_P(FastqRun, DrawPathsMakeTheSameBytes) {
    const std::vector<std::string> fastest = Files({}, "fastest");
    for (const char* path : {"plain", "avx2", "avx512"}) {
        std::vector<std::string> args = {std::string("QUILEM_DRAW_PATH=") + path, CliPath(), "-q",     "--fastq", "-n",
                                         std::to_string(GetParam().Count),        "-o",      "path.fq"};
        args = With(args, GetParam().Args);
        if (GetParam().Paired)
            args = With(args, {"--paired", "path_2.fq"});
        const TChildResult result = RunChild("/usr/bin/env", args, Folder.Path());
        if (result.ExitStatus == 2)
            continue; // a path that this processor cannot run, refused (cli_draw_path_test)
        ASSERT_EQ(result.ExitStatus, 0) << path << ": " << result.Err;
        EXPECT_TRUE(ReadFile(Folder / "path.fq") == fastest[0]) << path;
        if (GetParam().Paired) {
            EXPECT_TRUE(ReadFile(Folder / "path_2.fq") == fastest[1]) << path;
        }
    }
}

// Slices joined with cat, file by file, are the whole run; compressed ones all but the last
// without the end-of-file block.
TEST_P(FastqRun, SlicesJoinIntoTheWholeRun) {
    const std::uint32_t count = GetParam().Count;
    const std::string firstCount = std::to_string(count / 3);
    const std::string secondStart = std::to_string(count / 3 + 1);
    const std::string secondCount = std::to_string(count - count / 3);
    for (const char* suffix : {".fq", ".fq.gz"}) {
        Suffix = suffix;
        const bool compressed = Suffix.ends_with(".gz");
        const std::vector<std::string> whole = Files({}, "whole");
        const std::vector<std::string> first =
            Files(With({"-n", firstCount, "-j", "3"},
                       compressed ? std::vector<std::string>{"--no-eof-block"} : std::vector<std::string>{}),
                  "first");
        const std::vector<std::string> second = Files({"-n", secondCount, "--first-record", secondStart}, "second");
        for (std::size_t file = 0; file < whole.size(); ++file) {
            if (compressed) {
                WriteFile(Folder / "joined.gz", first[file] + second[file]);
                WriteFile(Folder / "whole.gz", whole[file]);
                EXPECT_TRUE(Shell(Folder, "zcat joined.gz") == Shell(Folder, "zcat whole.gz")) << "file " << file;
                Shell(Folder, "bgzip -t joined.gz");
            } else {
                EXPECT_TRUE(first[file] + second[file] == whole[file]) << "file " << file;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FastqRun, testing::ValuesIn(kRunCases), TCaseName());

// --index writes what samtools fqidx writes for the file, its .gzi too, for both mates' files;
// and samtools fetches a read through it.
TEST(FastqIndex, IsThatOfSamtoolsFqidx) {
    if (!Installed("samtools"))
        GTEST_SKIP() << "samtools is missing: run scripts/setup";
    TTempFolder folder;
    for (const char* name : {"r_1.fq", "r_1.fq.gz"}) {
        const std::string first = name;
        const std::string second = "r_2" + first.substr(3);
        RunCli(folder, {"-s", "8", "--fastq", "-l", "300", "-n", "5000", "--prefix", "q", "--index", "-o", first,
                        "--paired", second});
        for (const std::string& file : {first, second}) {
            SCOPED_TRACE(file);
            Shell(folder, "cp " + file + " copy" + file.substr(4) + " && samtools fqidx copy" + file.substr(4));
            EXPECT_EQ(ReadFile(folder / (file + ".fai")), ReadFile(folder / ("copy" + file.substr(4) + ".fai")));
            if (file.ends_with(".gz")) {
                EXPECT_EQ(ReadFile(folder / (file + ".gzi")), ReadFile(folder / ("copy" + file.substr(4) + ".gzi")));
            }
        }
        EXPECT_EQ(Shell(folder, "samtools fqidx " + second + " q4321/2 | head -1"), "@q4321/2\n");
    }
}

// A second run that fails leaves no second file: what stood there went when the output was
// opened, and the temporary one is removed. The first file is whole.
TEST(FastqPaired, FailedSecondFileIsRemoved) {
    TTempFolder folder;
    WriteFile(folder / "y.fq", "stale");
    // bash counts the limit in KiB; /dev/null takes the first mates whatever the limit.
    const TChildResult result =
        RunChild("/bin/bash",
                 {"-c", "ulimit -f 10; exec \"$0\" -s 1 --fastq -l 1000 -n 100 -o /dev/null --paired y.fq", CliPath()},
                 folder.Path());
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err, "quilem-cli: y.fq: File too large (I/O error 1027); it is removed, as the second mates' "
                          "file is put in place only whole\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 0u);
}

// A signal while the second file is written removes it, and the line names it as the user
// named it, not by its temporary name.
TEST(FastqPaired, InterruptedSecondFileIsRemoved) {
    TTempFolder folder;
    const auto written = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path().filename().string().starts_with(".y.fq") && entry.file_size() > 0)
                return true;
        return false;
    };
    TChildStreams streams;
    streams.WhileRunning = [&](int pid) {
        for (int i = 0; i < 20000 && !written(); ++i)
            ::usleep(1000);
        ::kill(pid, SIGTERM);
    };
    const TChildResult result =
        RunChild(CliPath(), {"-q", "--fastq", "-l", "100000000", "-n", "40", "-o", "/dev/null", "--paired", "y.fq"},
                 folder.Path(), streams);
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 128 + SIGTERM);
    EXPECT_EQ(result.Err, "quilem-cli: interrupted by SIGTERM, y.fq removed\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// Second mates that go to no regular file (a pipe here) go there, and leave the first ones as
// they are.
TEST(FastqPaired, SecondMatesToAPipeLeaveTheFirstFile) {
    TTempFolder folder;
    Shell(folder, "'" + CliPath() + "' -q -s 4 --fastq -l 12 -n 3 -o x.fq --paired /dev/stdout | cat > mates.fq");
    const std::string first = ReadFile(folder / "x.fq");
    const std::string mates = ReadFile(folder / "mates.fq");
    EXPECT_NE(first.find("@1/1\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("/2\n"), std::string::npos) << first;
    EXPECT_EQ(mates.substr(0, 5), "@1/2\n") << mates;
    EXPECT_EQ(mates.size(), first.size());
}

// The report tells both files, and --check holds both to the run made again.
TEST(FastqPaired, CheckComparesBothFiles) {
    TTempFolder folder;
    RunCli(folder, {"-s", "9", "--fastq", "-l", "150", "-n", "1000", "-o", "r_1.fq.gz", "--paired", "r_2.fq.gz",
                    "--report", "r.json"});
    const TChildResult check = RunChild(CliPath(), {"--check", "r.json"}, folder.Path());
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    EXPECT_NE(check.Err.find("r_2.fq.gz holds its bytes"), std::string::npos) << check.Err;
    Shell(folder, "zcat r_1.fq.gz | gzip > r_2.fq.gz");
    const TChildResult changed = RunChild(CliPath(), {"--check", "r.json"}, folder.Path());
    EXPECT_EQ(changed.ExitStatus, 1);
    EXPECT_NE(changed.Err.find("r_2.fq.gz has SHA-256"), std::string::npos) << changed.Err;
}

// The readers of the field, each on pairs of compressed reads.
class FastqReaders : public testing::Test {
protected:
    void SetUp() override {
        RunCli(Folder, {"-s", "10", "--fastq", "-l", "150", "-n", "2000", "--quality", "5", "-o", "r_1.fq.gz",
                        "--paired", "r_2.fq.gz"});
    }
    TTempFolder Folder;
};

TEST_F(FastqReaders, Seqkit) {
    if (!Installed("seqkit"))
        GTEST_SKIP() << "seqkit is missing: run scripts/setup";
    EXPECT_EQ(Shell(Folder, "seqkit stats -T r_1.fq.gz r_2.fq.gz | cut -f 1-5"),
              "file\tformat\ttype\tnum_seqs\tsum_len\n"
              "r_1.fq.gz\tFASTQ\tDNA\t2000\t300000\n"
              "r_2.fq.gz\tFASTQ\tDNA\t2000\t300000\n");
    // seqkit pairs reads whose names agree before /1 and /2 when told so.
    const std::string paired =
        RunChild("/bin/sh", {"-c", "seqkit pair --id-regexp '^(\\S+)/[12]' -1 r_1.fq.gz -2 r_2.fq.gz -O p 2>&1"},
                 Folder.Path())
            .Out;
    EXPECT_NE(paired.find("2000 paired-end reads saved"), std::string::npos) << paired;
}

TEST_F(FastqReaders, SamtoolsImport) {
    if (!Installed("samtools"))
        GTEST_SKIP() << "samtools is missing: run scripts/setup";
    Shell(Folder, "samtools import -1 r_1.fq.gz -2 r_2.fq.gz -o pairs.sam");
    const std::string flags = Shell(Folder, "samtools flagstat pairs.sam");
    EXPECT_NE(flags.find("4000 + 0 paired in sequencing"), std::string::npos) << flags;
    EXPECT_NE(flags.find("2000 + 0 read1"), std::string::npos) << flags;
    EXPECT_NE(flags.find("2000 + 0 read2"), std::string::npos) << flags;
    // The /1 and /2 go; the mates keep one name, the pair's, with the qualities of --quality 5.
    EXPECT_EQ(Shell(Folder, "samtools view pairs.sam | awk 'NR <= 2 { print $1, $2, substr($11, 1, 3) }'"),
              "1 77 555\n1 141 555\n");
}

TEST_F(FastqReaders, Biopython) {
    // Biopython lives in the system's Python, whatever python3 the PATH finds first.
    if (RunChild("/usr/bin/python3", {"-c", "import Bio"}, Folder.Path()).ExitStatus != 0)
        GTEST_SKIP() << "Biopython is missing: run scripts/setup";
    EXPECT_EQ(Shell(Folder, "/usr/bin/python3 -c 'import gzip\n"
                            "from Bio import SeqIO\n"
                            "for name in (\"r_1.fq.gz\", \"r_2.fq.gz\"):\n"
                            "    reads = list(SeqIO.parse(gzip.open(name, \"rt\"), \"fastq\"))\n"
                            "    scores = {q for r in reads for q in r.letter_annotations[\"phred_quality\"]}\n"
                            "    print(len(reads), reads[0].id, reads[-1].id, len(reads[7]), sorted(scores),\n"
                            "          sorted(set(\"\".join(str(r.seq) for r in reads))))'"),
              "2000 1/1 2000/1 150 [20] ['A', 'C', 'G', 'T']\n"
              "2000 1/2 2000/2 150 [20] ['A', 'C', 'G', 'T']\n");
}

TEST_F(FastqReaders, Fastp) {
    if (!Installed("fastp"))
        GTEST_SKIP() << "fastp is missing: run scripts/setup";
    Shell(Folder, "fastp -i r_1.fq.gz -I r_2.fq.gz -o t_1.fq.gz -O t_2.fq.gz -j f.json -h f.html -q 15 2>/dev/null");
    // Every pair read and kept: quality 20 passes a threshold of 15.
    EXPECT_EQ(Shell(Folder,
                    "/usr/bin/python3 -c 'import json; s = json.load(open(\"f.json\"))[\"summary\"]\n"
                    "print(s[\"before_filtering\"][\"total_reads\"], s[\"after_filtering\"][\"total_reads\"])'"),
              "4000 4000\n");
    // Random reads are all different: lower case made fastp count nearly every one a duplicate.
    EXPECT_EQ(Shell(Folder,
                    "/usr/bin/python3 -c 'import json; print(json.load(open(\"f.json\"))[\"duplication\"][\"rate\"] "
                    "< 0.01)'"),
              "True\n");
}

TEST_F(FastqReaders, Cutadapt) {
    if (!Installed("cutadapt"))
        GTEST_SKIP() << "cutadapt is missing: run scripts/setup";
    // cutadapt holds the mates' names to each other, and refuses the files when they differ.
    const std::string report =
        Shell(Folder, "cutadapt -a AGATCGGAAGAGC -A AGATCGGAAGAGC -o t_1.fq.gz -p t_2.fq.gz r_1.fq.gz r_2.fq.gz");
    EXPECT_NE(report.find("Total read pairs processed:              2,000"), std::string::npos) << report;
    const TChildResult swapped =
        RunChild("/bin/sh", {"-c", "zcat r_2.fq.gz | tail -n +5 | cutadapt -o /dev/null -p /dev/null r_1.fq.gz - 2>&1"},
                 Folder.Path());
    EXPECT_NE(swapped.ExitStatus, 0) << "the names of a shifted file should not pair";
}

} // namespace
