// quilem-cli run as a user runs it: argument lists in; exit status, exact stderr lines and file
// bytes out. Each case runs the built executable in a fresh temporary folder.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/draw/sequence_generator.h"
#include "engine/output/record_ends.h"
#include "engine/random/random_source.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"
#include "tests/support/record_support.h"

namespace {

// The records that a run writes, built here from the engine's generator: from the state `seed`,
// `count` records of `length` letters, all of one composition.
std::string ExpectedRecords(std::uint32_t seed, TComposition composition, bool rna, std::uint32_t length,
                            unsigned count) {
    TRandomSource source;
    source.Seed(seed);
    std::string bytes;
    for (unsigned number = 1; number <= count; ++number) {
        const TPool pool = BuildPool(composition, rna, source);
        bytes.append(">").append(std::to_string(number)).append("\r\n");
        bytes.append(BuildSequence(pool, length, source, [] {})).append("\r\n\r\n");
    }
    return bytes;
}

constexpr TComposition kEven{25, 25, 25, 25};
const std::string kKnownRecords = ">1\r\nacaga\r\n\r\n>2\r\ntaagt\r\n\r\n";
const std::string kKnownRecordsRna = ">1\r\nacaga\r\n\r\n>2\r\nuaagu\r\n\r\n";
const std::string kHint = "quilem-cli: see 'quilem-cli --help' for the options\n";

// What becomes of x.txt in the case's folder.
enum TFile { flAbsent, flAny, flBytes };

struct TCase : TCommandCase {
    TFile File = flAny;
    std::string Bytes = {};
    std::string Out = {};
    // A shell command run in the case's folder first, to lay out its files.
    std::string Setup = {};
};

void PrintTo(const TCase& c, std::ostream* out) {
    *out << c.Name;
}

// clang-format off
std::vector<TCase> Cases() {
    return {
        // The known records from state 0, byte for byte.
        {"known_records", {"-s", "0", "-l", "5", "-n", "2", "-o", "x.txt"}, "", 0, flBytes, kKnownRecords},
        {"known_records_rna", {"-s", "0", "-l", "5", "-n", "2", "--rna", "-o", "x.txt"}, "", 0, flBytes,
         kKnownRecordsRna},
        {"long_names", {"--seed=0", "--length=5", "--count", "2", "--output", "x.txt"}, "", 0, flBytes,
         kKnownRecords},
        {"defaults", {"-s", "7", "-o", "x.txt"}, "", 0, flBytes, ExpectedRecords(7, kEven, false, 100, 1)},
        // Without -o the records go to the standard output.
        {"no_output_writes_the_standard_output", {"-s", "0", "-l", "5", "-n", "2"}, "", 0, flAbsent, "",
         kKnownRecords},
        // Values read with the integer text syntax of the fields.
        {"integer_text_syntax", {"-s", "0", "-l", "0x5", "-n", " 2", "-a", "+25", "-c", "$19", "-o", "x.txt"},
         "quilem-cli: composition a=25 c=25 g=25 t=25\n", 0, flBytes, kKnownRecords},
        {"syntax_adds_up_to_100", {"-s", "3", "-a", " 42", "-c", "0x1F", "-g", "+7", "-t", "20", "-l", "9", "-o", "x.txt"}, "",
         0, flBytes, ExpectedRecords(3, {42, 31, 7, 20}, false, 9, 1)},
        {"count_zero", {"-s", "0", "-n", "0", "-o", "x.txt"}, "", 0, flBytes, ""},
        // A pipeline must never read a stale file: length 0 empties it, as count 0 does.
        {"length_zero_empties_a_stale_file", {"-s", "0", "-l", "0", "-o", "x.txt"}, "", 0, flBytes, "", "",
         "printf stale > x.txt"},
        {"length_zero_creates_the_file", {"-s", "0", "-l", "0", "-n", "3", "-o", "x.txt"}, "", 0, flBytes, ""},
        {"count_zero_empties_a_stale_file", {"-s", "0", "-n", "0", "-o", "x.txt"}, "", 0, flBytes, "", "",
         "printf stale > x.txt"},
        // An option given twice must say the same: which value was meant cannot be told.
        {"same_value_twice", {"-s", "0", "-l", "5", "--length=5", "-n", "2", "-o", "x.txt"}, "", 0, flBytes,
         kKnownRecords},
        {"different_values_twice", {"-s", "0", "-l", "9", "-l", "5", "-n", "2", "-o", "x.txt"},
         "quilem-cli: -l: given twice, as '9' and as '5': give it once\n" + kHint, 2, flAbsent},
        {"refused_value_then_a_sound_one", {"-a", "101", "-a", "30", "-o", "x.txt"},
         "quilem-cli: -a: given twice, as '101' and as '30': give it once\n" + kHint, 2, flAbsent},
        {"two_outputs", {"-o", "a.txt", "--output", "x.txt"},
         "quilem-cli: --output: given twice, as 'a.txt' and as 'x.txt': give it once\n" + kHint, 2, flAbsent},

        // The composition in the users' terms: the letters not named share what the named ones
        // leave, the extra percents of an uneven share going to the first letters in the order
        // a, c, g, t.
        {"gc_60", {"-s", "0", "--gc", "60", "-l", "50", "-n", "2", "-o", "x.txt"},
         "quilem-cli: composition a=20 c=30 g=30 t=20\n", 0, flBytes, ExpectedRecords(0, {20, 30, 30, 20}, false, 50, 2)},
        {"c_30_g_30", {"-s", "0", "-c", "30", "-g", "30", "-l", "50", "-n", "2", "-o", "x.txt"},
         "quilem-cli: composition a=20 c=30 g=30 t=20\n", 0, flBytes, ExpectedRecords(0, {20, 30, 30, 20}, false, 50, 2)},
        {"gc_61_uneven", {"-s", "0", "--gc", "61", "-l", "50", "-o", "x.txt"},
         "quilem-cli: composition a=20 c=31 g=30 t=19\n", 0, flBytes, ExpectedRecords(0, {20, 31, 30, 19}, false, 50, 1)},
        {"three_share_uneven", {"-s", "0", "-c", "30", "-l", "50", "-o", "x.txt"},
         "quilem-cli: composition a=24 c=30 g=23 t=23\n", 0, flBytes, ExpectedRecords(0, {24, 30, 23, 23}, false, 50, 1)},
        {"gc_with_letters_named", {"-s", "0", "--gc", "60", "-c", "45", "-t", "10", "-l", "50", "-o", "x.txt"},
         "quilem-cli: composition a=30 c=45 g=15 t=10\n", 0, flBytes, ExpectedRecords(0, {30, 45, 15, 10}, false, 50, 1)},
        {"gc_quiet", {"-q", "-s", "0", "--gc", "60", "-l", "50", "-o", "x.txt"}, "", 0, flBytes,
         ExpectedRecords(0, {20, 30, 30, 20}, false, 50, 1)},
        {"all_four_named", {"-s", "0", "-a", "40", "-c", "10", "-g", "10", "-t", "40", "-l", "50", "-o", "x.txt"},
         "", 0, flBytes, ExpectedRecords(0, {40, 10, 10, 40}, false, 50, 1)},
        // What cannot add up to 100 is refused with the values and their sum.
        {"all_four_sum_99", {"-a", "25", "-c", "25", "-g", "25", "-t", "24", "-o", "x.txt"},
         "quilem-cli: a=25 c=25 g=25 t=24 add up to 99, not 100\n", 2, flAbsent},
        {"all_four_sum_400", {"-a", "100", "-c", "100", "-g", "100", "-t", "100", "-o", "x.txt"},
         "quilem-cli: a=100 c=100 g=100 t=100 add up to 400, not 100\n", 2, flAbsent},
        {"named_above_100", {"-a", "60", "-g", "50", "-o", "x.txt"},
         "quilem-cli: a=60 g=50 add up to 110, more than 100\n", 2, flAbsent},
        {"gc_against_c_and_g", {"--gc", "60", "-c", "40", "-g", "30", "-o", "x.txt"},
         "quilem-cli: --gc 60 gives c+g=60, but c=40 g=30 add up to 70\n", 2, flAbsent},
        {"gc_against_a", {"--gc", "60", "-a", "50", "-o", "x.txt"},
         "quilem-cli: --gc 60 gives a+t=40, but a=50 is more than that\n", 2, flAbsent},
        {"gc_not_a_percent", {"--gc", "101", "-o", "x.txt"}, "quilem-cli: --gc: '101' is not a percent 0..100\n", 2,
         flAbsent},
        // --like: the composition of a FASTA or FASTQ file in whole percents, by largest remainder.
        // a=6 c=2 g=2 t=5 (u counted as t, other letters left out): 40, 13.3, 13.3, 33.3.
        {"like_fasta", {"-s", "0", "--like", "s.fa", "-l", "50", "-o", "x.txt"},
         "quilem-cli: composition a=40 c=14 g=13 t=33 (from 15 letters of s.fa)\n", 0, flBytes,
         ExpectedRecords(0, {40, 14, 13, 33}, false, 50, 1), "",
         R"(printf '>r1 x\nACGTacgtNNnn\nAAAA\n>r2\nuuu-*\n' > s.fa)"},
        {"like_gzip_fastq", {"-s", "0", "--like", "q.fq.gz", "-l", "50", "-o", "x.txt"},
         "quilem-cli: composition a=10 c=50 g=40 t=0 (from 10 letters of q.fq.gz)\n", 0, flBytes,
         ExpectedRecords(0, {10, 50, 40, 0}, false, 50, 1), "",
         R"(printf '@q1\nACGGGG\n+\nIIIIII\n@q2\nCCCC\n+\nIIII\n' | gzip > q.fq.gz)"},
        {"like_no_nucleotides", {"--like", "n.fa", "-o", "x.txt"},
         "quilem-cli: --like: n.fa: no a, c, g, t or u in a FASTA or FASTQ sequence\n", 2, flAbsent, "", "",
         R"(printf '>x\nNNNNRYK\n' > n.fa)"},
        {"like_missing_file", {"--like", "none.fa", "-o", "x.txt"},
         "quilem-cli: --like: none.fa: No such file or directory\n", 2, flAbsent},
        {"like_cut_gzip", {"--like", "cut.gz", "-o", "x.txt"},
         "quilem-cli: --like: cut.gz: damaged or cut-short compressed data\n", 2, flAbsent, "", "",
         "seq 100000 | sed 's/^/>r\\n/' | gzip | head -c 20000 > cut.gz"},
        {"like_with_letters", {"--like", "s.fa", "-c", "30", "--gc", "40", "-o", "x.txt"},
         "quilem-cli: --like sets the whole composition; -c and --gc cannot go with it\n", 2, flAbsent},
        // What is no FASTA or FASTQ is refused in one line with its reason, never measured.
        {"like_program_file", {"--like", "prog", "-o", "x.txt"},
         "quilem-cli: --like: prog: not FASTA or FASTQ: binary data (byte 0x7f at offset 0)\n", 2, flAbsent, "", "",
         "cp /bin/true prog"},
        {"like_text_file", {"--like", "notes.txt", "-o", "x.txt"},
         "quilem-cli: --like: notes.txt: not FASTA or FASTQ: it begins with 'A', not with '>' or '@'\n", 2, flAbsent, "",
         "", "printf 'ACGT is what we sequenced\\n>r\\nACGT\\n' > notes.txt"},
        {"like_empty_file", {"--like", "e.fa", "-o", "x.txt"},
         "quilem-cli: --like: e.fa: empty: no FASTA or FASTQ record\n", 2, flAbsent, "", "", ": > e.fa"},
        {"like_gzip_of_binary", {"--like", "z.gz", "-o", "x.txt"},
         "quilem-cli: --like: z.gz: not FASTA or FASTQ: binary data (byte 0x00 at offset 3)\n", 2, flAbsent, "", "",
         "printf '>r\\n\\000\\000' | gzip > z.gz"},

        // Each value's refusal: nothing written, exit 2, the option as written, the value and its range.
        {"percent_101", {"-o", "x.txt", "-a", "101"}, "quilem-cli: -a: '101' is not a percent 0..100\n", 2, flAbsent},
        {"percent_empty", {"-o", "x.txt", "-t", ""}, "quilem-cli: -t: '' is not a percent 0..100\n", 2, flAbsent},
        {"percent_negative", {"-o", "x.txt", "-c", "-1"}, "quilem-cli: -c: '-1' is not a percent 0..100\n", 2,
         flAbsent},
        {"percent_joined_to_its_option", {"-o", "x.txt", "-g150"}, "quilem-cli: -g: '150' is not a percent 0..100\n", 2,
         flAbsent},
        // A percent is judged as a whole number, never by its low 16 bits.
        {"percent_low_bits_zero", {"-o", "x.txt", "-a", "65536"},
         "quilem-cli: -a: '65536' is not a percent 0..100\n", 2, flAbsent},
        {"percent_hex_low_bits_in_range", {"-o", "x.txt", "-t", "0x10019"},
         "quilem-cli: -t: '0x10019' is not a percent 0..100\n", 2, flAbsent},
        {"percent_trailing_blank", {"-o", "x.txt", "-t", "25 "}, "quilem-cli: -t: '25 ' is not a percent 0..100\n", 2,
         flAbsent},
        // A length takes what a record of a shape takes, 32 bits.
        {"length_above_long", {"-o", "x.txt", "--length", "4294967296"},
         "quilem-cli: --length: '4294967296' is not a number 0..4294967295\n", 2, flAbsent},
        {"length_above_short", {"-o", "x.txt", "-l", "4294967296"},
         "quilem-cli: -l: '4294967296' is not a number 0..4294967295\n", 2, flAbsent},
        {"length_negative", {"-o", "x.txt", "--length=-1"},
         "quilem-cli: --length: '-1' is not a number 0..4294967295\n", 2, flAbsent},
        {"length_grouped_after_a_flag", {"-o", "x.txt", "-ql", "5000000000"},
         "quilem-cli: -l: '5000000000' is not a number 0..4294967295\n", 2, flAbsent},
        {"length_hexadecimal_above_31_bits", {"-s", "0", "-o", "x.txt", "-l", "0xFFFFFFFF", "-n", "0"}, "", 0, flBytes,
         ""},
        {"percent_with_a_fraction", {"-o", "x.txt", "--gc", "41.5"},
         "quilem-cli: --gc: '41.5' is not a percent 0..100: percents are whole numbers\n", 2, flAbsent},
        {"count_maximum", {"-o", "x.txt", "-n", "4294967296"},
         "quilem-cli: -n: '4294967296' is not a number 0..4294967295\n", 2, flAbsent},
        {"count_not_allowed", {"-o", "x.txt", "--count", "abc"},
         "quilem-cli: --count: 'abc' is not a number 0..4294967295\n", 2, flAbsent},
        {"every_refusal", {"-n", "-1", "-a", "x", "-o", "x.txt", "--length", "1e3"},
         "quilem-cli: -a: 'x' is not a percent 0..100\n"
         "quilem-cli: --length: '1e3' is not a number 0..4294967295\n"
         "quilem-cli: -n: '-1' is not a number 0..4294967295\n", 2,
         flAbsent},

        // Usage errors.
        {"seed_negative", {"-o", "x.txt", "-s", "-1"},
         "quilem-cli: -s: '-1' is not a decimal number 0..4294967295\n", 2, flAbsent},
        {"seed_too_large", {"-o", "x.txt", "--seed", "4294967296"},
         "quilem-cli: --seed: '4294967296' is not a decimal number 0..4294967295\n", 2, flAbsent},
        {"seed_hexadecimal", {"-o", "x.txt", "--seed=0x10"},
         "quilem-cli: --seed: '0x10' is not a decimal number 0..4294967295\n", 2, flAbsent},
        {"seed_blank", {"-o", "x.txt", "-s", " 1"}, "quilem-cli: -s: ' 1' is not a decimal number 0..4294967295\n", 2,
         flAbsent},
        {"seed_largest", {"-o", "x.txt", "-s", "4294967295", "-l", "3"}, "", 0, flBytes,
         ExpectedRecords(4294967295u, kEven, false, 3, 1)},
        {"seed_with_control_characters", {"-o", "x.txt", "-s", "1\x1b[2J\a"},
         "quilem-cli: -s: '1\\x1b[2J\\x07' is not a decimal number 0..4294967295\n", 2, flAbsent},
        // An unknown option is told as such, before anything else.
        {"unknown_option", {"--bogus"}, "quilem-cli: unknown option --bogus\n" + kHint, 2, flAbsent},
        {"unknown_option_first", {"-a", "101", "--bogus", "-o", "x.txt"},
         "quilem-cli: unknown option --bogus\nquilem-cli: -a: '101' is not a percent 0..100\n" + kHint, 2, flAbsent},
        {"unknown_option_with_value", {"-o", "x.txt", "--frobnicate=3", "-l", "5"},
         "quilem-cli: unknown option --frobnicate\n" + kHint, 2, flAbsent},
        {"unknown_short_option", {"-o", "x.txt", "-qx"}, "quilem-cli: unknown option -x\n" + kHint, 2, flAbsent},
        {"unknown_option_with_control_characters", {"--\x1b[2J"},
         "quilem-cli: unknown option --\\x1b[2J\n" + kHint, 2, flAbsent},
        {"stray_argument", {"-o", "x.txt", "y.txt"},
         "quilem-cli: unexpected argument 'y.txt' (the file to write goes after -o)\n" + kHint, 2, flAbsent},
        {"argument_after_dashes", {"-o", "x.txt", "--", "-q"},
         "quilem-cli: unexpected argument '-q' (the file to write goes after -o)\n" + kHint, 2, flAbsent},
        {"output_without_name", {"-o"}, "quilem-cli: --output: 1 required FILE missing\n" + kHint, 2, flAbsent},
        {"output_empty_name", {"-o", ""}, "quilem-cli: -o: the file name is empty\n", 2, flAbsent},

        // Failures of the run: exit 1, the file, the reason in words and the code.
        {"missing_folder", {"-s", "0", "-o", "nowhere/x.txt"},
         "quilem-cli: nowhere/x.txt: No such file or directory (I/O error 3)\n", 1, flAbsent},
        {"folder_as_output", {"-s", "0", "-o", "."}, "quilem-cli: .: Is a directory (I/O error 5)\n", 1, flAbsent},
        {"full_disk", {"-s", "0", "-o", "/dev/full"},
         "quilem-cli: /dev/full: No space left on device (I/O error 112); it holds no whole record\n", 1, flAbsent},
    };
}
// clang-format on

class CliCommand : public testing::TestWithParam<TCase> {};

TEST_P(CliCommand, Runs) {
    const TCase& c = GetParam();
    TTempFolder folder;
    if (!c.Setup.empty()) {
        ASSERT_EQ(RunChild("/bin/sh", {"-c", c.Setup}, folder.Path()).ExitStatus, 0) << c.Setup;
    }
    const TChildResult result = RunChild(CliPath(), c.Args, folder.Path());
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, c.Exit);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_EQ(result.Out, c.Out);
    const auto file = folder.Path() / "x.txt";
    switch (c.File) {
    case flAbsent:
        EXPECT_FALSE(std::filesystem::exists(file));
        break;
    case flBytes:
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(ReadFile(file), c.Bytes);
        break;
    case flAny:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliCommand, testing::ValuesIn(Cases()), TCaseName());

// A length past the window's 100,000,000 takes what a record of a shape takes: the whole record,
// on any number of threads.
TEST(CliCommandRun, LengthPastTheWindowsLimitWritesTheWholeRecord) {
    TTempFolder folder;
    for (const char* threads : {"1", "3"}) {
        const TChildResult run =
            RunChild(CliPath(), {"-q", "-s", "5", "-l", "100000001", "-j", threads, "-o", "x.txt"}, folder.Path());
        ASSERT_EQ(run.ExitStatus, 0) << run.Err;
        const std::string bytes = ReadFile(folder.Path() / "x.txt");
        ASSERT_EQ(bytes.size(), 4u + 100000001u + 4u);
        EXPECT_EQ(bytes.substr(0, 4), ">1\r\n");
        EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
        EXPECT_EQ(bytes.find_first_not_of("acgt", 4), bytes.size() - 4);
    }
}

TEST(CliCommandRun, SameCommandTwiceGivesIdenticalFiles) {
    TTempFolder folder;
    const std::vector<std::string> args{"-s", "123456", "-l", "3000", "-n", "7", "-o", "x.txt"};
    ASSERT_EQ(RunChild(CliPath(), args, folder.Path()).ExitStatus, 0);
    const std::string first = ReadFile(folder.Path() / "x.txt");
    ASSERT_EQ(RunChild(CliPath(), args, folder.Path()).ExitStatus, 0);
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), first);
    EXPECT_EQ(first, ExpectedRecords(123456, kEven, false, 3000, 7));
}

TEST(CliCommandRun, StandardOutputGetsTheSameBytes) {
    TTempFolder folder;
    const TChildResult toFile = RunChild(CliPath(), {"-s", "0", "-l", "5", "-n", "2", "-o", "x.txt"}, folder.Path());
    const TChildResult toOut = RunChild(CliPath(), {"-s", "0", "-l", "5", "-n", "2", "-o", "-"}, folder.Path());
    ASSERT_EQ(toFile.ExitStatus, 0);
    ASSERT_EQ(toOut.ExitStatus, 0);
    EXPECT_EQ(toOut.Out, ReadFile(folder.Path() / "x.txt"));
    EXPECT_EQ(toOut.Out, kKnownRecords);
    EXPECT_EQ(toOut.Err, "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "-"));

    // Larger than the output file's buffer, with a composition and RNA.
    const std::vector<std::string> args{"-s", "99", "-a", "30",    "-c", "50", "-g",   "10",
                                        "-t", "10", "-l", "70001", "-n", "3",  "--rna"};
    auto withOutput = [&](const char* name) {
        auto all = args;
        all.insert(all.end(), {"-o", name});
        return all;
    };
    const TChildResult bigFile = RunChild(CliPath(), withOutput("y.txt"), folder.Path());
    const TChildResult bigOut = RunChild(CliPath(), withOutput("-"), folder.Path());
    ASSERT_EQ(bigFile.ExitStatus, 0);
    ASSERT_EQ(bigOut.ExitStatus, 0);
    EXPECT_EQ(bigOut.Out, ReadFile(folder.Path() / "y.txt"));
    EXPECT_EQ(bigOut.Out, ExpectedRecords(99, {30, 50, 10, 10}, true, 70001, 3));
    EXPECT_EQ(bigOut.Err, bigFile.Err);
}

TEST(CliCommandRun, ClosedPipeEndsQuietly) {
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), {"-o", "-", "-l", "1000000", "-n", "50"}, folder.Path(),
                                         {.Out = smPipe, .Err = smPipe, .OutKeep = 10});
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out.size(), 10u);
    EXPECT_EQ(result.Out.substr(0, 4), ">1\r\n");
    // Only the seed line: no message about the pipe.
    EXPECT_TRUE(std::regex_match(result.Err, std::regex("quilem-cli: seed [0-9]+\n"))) << result.Err;
}

TEST(CliCommandRun, ClosedPipeWithShortRecordsEndsQuietly) {
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), {"-q", "-o", "-", "-l", "10", "-n", "65000"}, folder.Path(),
                                         {.Out = smPipe, .OutKeep = 100});
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, "");
}

TEST(CliCommandRun, SeedFromTheClockIsPrintedAndRepeatsTheRun) {
    TTempFolder folder;
    const TChildResult first = RunChild(CliPath(), {"-l", "50", "-n", "3", "-o", "x.txt"}, folder.Path());
    ASSERT_EQ(first.ExitStatus, 0);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(first.Err, match, std::regex("quilem-cli: seed ([0-9]+)\n"))) << first.Err;
    const std::string bytes = ReadFile(folder.Path() / "x.txt");

    const TChildResult again =
        RunChild(CliPath(), {"-l", "50", "-n", "3", "-s", match[1], "-o", "y.txt"}, folder.Path());
    ASSERT_EQ(again.ExitStatus, 0);
    EXPECT_EQ(again.Err, "");
    EXPECT_EQ(ReadFile(folder.Path() / "y.txt"), bytes);
}

TEST(CliCommandRun, QuietPrintsNoSeed) {
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), {"-q", "-o", "x.txt"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, "");
}

// A name of the file that the standard output already is writes to the standard output as it
// is: what `>>` appends to keeps what it held.
struct TStandardOutputName {
    const char* Name;
    const char* Output;
};

class CliStandardOutputName : public testing::TestWithParam<TStandardOutputName> {};

TEST_P(CliStandardOutputName, AppendsAndEmptiesNothing) {
    TTempFolder folder;
    WriteFile(folder.Path() / "acc.txt", "kept\n");
    const std::string output = GetParam().Output;
    const TChildResult run = RunChild(
        "/bin/sh",
        {"-c",
         "\"$0\" -s 0 -l 5 -n 2 -o " + output + " >> acc.txt && \"$0\" -s 0 -l 5 -n 2 -o " + output + " >> acc.txt",
         CliPath()},
        folder.Path());
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadFile(folder.Path() / "acc.txt"), "kept\n" + kKnownRecords + kKnownRecords);
}

const TStandardOutputName kStandardOutputNames[] = {
    {"minus", "-"},
    {"dev_stdout", "/dev/stdout"},
    {"proc_self_fd_1", "/proc/self/fd/1"},
    {"the_appended_file_itself", "acc.txt"},
};

INSTANTIATE_TEST_SUITE_P(Table, CliStandardOutputName, testing::ValuesIn(kStandardOutputNames), TCaseName());

TEST(CliCommandRun, ExistingFileIsEmptiedFirst) {
    TTempFolder folder;
    WriteFile(folder.Path() / "x.txt", std::string(5000, 'z'));
    const TChildResult result = RunChild(CliPath(), {"-s", "0", "-l", "5", "-n", "2", "-o", "x.txt"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), kKnownRecords);
}

TEST(CliCommandRun, RefusalLeavesAnExistingFileAlone) {
    TTempFolder folder;
    WriteFile(folder.Path() / "x.txt", "keep");
    const TChildResult result = RunChild(CliPath(), {"-o", "x.txt", "-a", "101"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), "keep");
}

TEST(CliCommandRun, ReadOnlyFileIsRefused) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TTempFolder folder;
    WriteFile(folder.Path() / "x.txt", "keep");
    std::filesystem::permissions(folder.Path() / "x.txt", std::filesystem::perms::owner_read);
    const TChildResult result = RunChild(CliPath(), {"-s", "0", "-o", "x.txt"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err, "quilem-cli: x.txt: Permission denied (I/O error 5)\n");
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), "keep");
}

TEST(CliCommandRun, HelpDescribesEveryOption) {
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), {"--help"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, "");
    for (const char* text : {"-o,--output FILE",
                             "-a PCT",
                             "-c PCT",
                             "-g PCT",
                             "-t PCT",
                             "--gc PCT",
                             "GC content",
                             "--like FILE",
                             "--shape FILE",
                             "-l,--length LENGTH",
                             "-n,--count COUNT",
                             "--rna",
                             "-s,--seed SEED",
                             "-q,--quiet",
                             "--fasta",
                             "-w,--width N",
                             "--upper",
                             "--prefix TEXT",
                             "--first-record K",
                             "--help",
                             "--version",
                             "(default 25)",
                             "(default 100)",
                             "(default 1)",
                             "period of 2^32 draws",
                             "--compress",
                             "--level N",
                             "--no-eof-block",
                             "--index",
                             "--report FILE",
                             "--check REPORT",
                             "Examples:\n  quilem-cli -o ",
                             "\n  quilem-cli --gc 60 "})
        EXPECT_NE(result.Out.find(text), std::string::npos) << text;
    // Laid out for 80 columns.
    std::size_t start = 0;
    while (start < result.Out.size()) {
        const std::size_t end = result.Out.find('\n', start);
        EXPECT_LE(end - start, 79u) << result.Out.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_EQ(RunChild(CliPath(), {"-o", "x.txt", "-h"}, folder.Path()).Out, result.Out);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x.txt"));
}

// Every option of the help says what holds without it; only --help and --version have nothing to say.
TEST(CliCommandRun, HelpGivesEveryOptionItsDefault) {
    TTempFolder folder;
    const std::string help = RunChild(CliPath(), {"--help"}, folder.Path()).Out;
    const std::size_t from = help.find("Options:\n");
    ASSERT_NE(from, std::string::npos);
    const std::string options = help.substr(from, help.find("\n\n", from) - from);
    std::vector<std::string> blocks;
    std::istringstream lines(options);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  -"))
            blocks.push_back(line);
        else if (!blocks.empty())
            blocks.back() += " " + line;
    }
    EXPECT_GE(blocks.size(), 30u);
    for (const std::string& block : blocks)
        if (!block.starts_with("  -h,--help") && !block.starts_with("  -V,--version")) {
            EXPECT_NE(block.find("(default"), std::string::npos) << block;
        }
}

// The footer names the options that take the fields' syntax, and those that do take it.
struct TSyntaxCase {
    const char* Name;
    std::vector<std::string> Args;
    int Exit;
};

void PrintTo(const TSyntaxCase& c, std::ostream* out) {
    *out << c.Name;
}

const TSyntaxCase kSyntaxCases[] = {
    {"count_in_hexadecimal", {"-n", "0x2"}, 0},
    {"width_with_a_leading_blank", {"-w", " 3"}, 0},
    {"first_record_with_a_dollar", {"--first-record", "$A"}, 0},
    {"threads_with_a_sign", {"-j", "+2"}, 0},
    {"order_in_hexadecimal", {"--like", "s.fa", "--order", "0x1"}, 0},
    {"seed_in_hexadecimal_is_refused", {"-s", "0x1F"}, 2},
    {"seed_with_a_blank_is_refused", {"-s", " 31"}, 2},
};

class CliValueSyntax : public testing::TestWithParam<TSyntaxCase> {};

TEST_P(CliValueSyntax, IsTheOneTheHelpNames) {
    const TSyntaxCase& c = GetParam();
    TTempFolder folder;
    ASSERT_EQ(RunChild("/bin/sh", {"-c", "printf '>r\\nACGTTGCA\\n' > s.fa"}, folder.Path()).ExitStatus, 0);
    std::vector<std::string> args{"-q", "-l", "5", "-o", "x.txt"};
    if (std::find(c.Args.begin(), c.Args.end(), "-s") == c.Args.end())
        args.insert(args.end(), {"-s", "1"});
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TChildResult result = RunChild(CliPath(), args, folder.Path());
    EXPECT_EQ(result.ExitStatus, c.Exit) << result.Err;
    std::string help = RunChild(CliPath(), {"--help"}, folder.Path()).Out;
    std::replace(help.begin(), help.end(), '\n', ' ');
    const std::size_t from = help.find("Numbers are whole");
    const std::string takers = help.substr(from, help.find("take the syntax", from) - from);
    const std::string option = c.Args.front() == "--like" ? "--order" : c.Args.front();
    const bool named =
        takers.find(" " + option + ",") != std::string::npos || takers.find(" " + option + " ") != std::string::npos;
    EXPECT_EQ(named, c.Exit == 0) << option << " in " << takers;
    if (option == "-s") {
        EXPECT_NE(help.find("-s takes decimal digits alone"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliValueSyntax, testing::ValuesIn(kSyntaxCases), TCaseName());

TEST(CliCommandRun, Version) {
    TTempFolder folder;
    for (const char* option : {"--version", "-V"}) {
        const TChildResult result = RunChild(CliPath(), {option}, folder.Path());
        EXPECT_EQ(result.ExitStatus, 0);
        EXPECT_EQ(result.Out, "quilem-cli 1.3.0\n");
        EXPECT_EQ(result.Err, "");
    }
}

} // namespace

TEST(CliCommandRun, TwentyRunsStartedTogetherGetTwentySeeds) {
    TTempFolder folder;
    const std::string script = "for i in $(seq 20); do \"$0\" -l 1 -o /dev/null 2> seed$i & done; wait";
    const TChildResult result = RunChild("/bin/sh", {"-c", script, CliPath()}, folder.Path());
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    std::set<std::string> seeds;
    for (int i = 1; i <= 20; ++i) {
        const std::string err = ReadFile(folder.Path() / ("seed" + std::to_string(i)));
        ASSERT_TRUE(std::regex_match(err, std::regex("quilem-cli: seed [0-9]+\n"))) << err;
        seeds.insert(err);
    }
    EXPECT_EQ(seeds.size(), 20u);
}

// The file-size limit is a failed write like a full disk: a message, exit 1, and the file keeps
// the records that fitted whole, and no part of the next one.
TEST(CliCommandRun, FileSizeLimitIsAnErrorAndTheFileKeepsTheWholeRecordsThatFitted) {
    TTempFolder folder;
    // bash counts the limit in KiB (dash in 512-byte blocks).
    const TChildResult result = RunChild(
        "/bin/bash", {"-c", "ulimit -f 10; exec \"$0\" -s 1 -l 1000 -n 100 -o f.txt", CliPath()}, folder.Path());
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err, "quilem-cli: f.txt: File too large (I/O error 1027); it holds the first 10 whole records\n");
    const std::string bytes = ReadFile(folder.Path() / "f.txt");
    EXPECT_TRUE(bytes == ExpectedRecords(1, kEven, false, 1000, 10));
}

TEST(CliCommandRun, ClosedStandardOutputIsNamed) {
    TTempFolder folder;
    const TChildResult result = RunChild("/bin/sh", {"-c", "exec \"$0\" -s 0 >&-", CliPath()}, folder.Path());
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err, "quilem-cli: standard output: Bad file descriptor (I/O error 1009)\n");
}

// GCC says so in its own macros, clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUILEM_TEST_UNDER_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(QUILEM_TEST_UNDER_SANITIZER)
constexpr bool kUnderSanitizer = true; // reserves terabytes of address space at start
#else
constexpr bool kUnderSanitizer = false;
#endif

// Limits on memory are errors, never aborts: a limit that leaves room for few threads only
// gives the run those it has, and one that leaves no room for its buffers ends it in one line
// and exit 1, with the whole records written so far.
TEST(CliCommandRun, MemoryLimitIsNeverAnAbort) {
    if (kUnderSanitizer)
        GTEST_SKIP() << "the sanitizers' shadow memory exceeds any such limit";
    const std::string expected = ExpectedRecords(1, kEven, false, 150, 20000);
    bool completed = false;
    bool failed = false;
    for (const char* limit : {"200000", "14000", "12000", "10000", "8000", "6000", "5000", "4000"}) {
        SCOPED_TRACE(std::string("ulimit -v ") + limit);
        TTempFolder folder;
        const TChildResult result = RunChild(
            "/bin/bash",
            {"-c", std::string("ulimit -v ") + limit + "; exec \"$0\" -s 1 -j 64 -l 150 -n 20000 -o m.txt", CliPath()},
            folder.Path());
        ASSERT_TRUE(result.Exited) << "signal " << result.Signal << ": " << result.Err;
        if (result.ExitStatus == 127)
            continue; // too little to load the program at all
        const std::string bytes = ReadFile(folder.Path() / "m.txt");
        if (result.ExitStatus == 0) {
            completed = true;
            EXPECT_EQ(result.Err, "");
            EXPECT_TRUE(bytes == expected);
            continue;
        }
        failed = true;
        EXPECT_EQ(result.ExitStatus, 1);
        // Before the output is open the line is the program's; once it is, it names the file
        // and what it holds whole, as a failed write does.
        const auto records = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '>'));
        const std::string named = "quilem-cli: m.txt: Out of memory";
        EXPECT_TRUE(result.Err == "quilem-cli: Out of memory.\n" || result.Err == named + "\n" ||
                    result.Err ==
                        named + (records == 0 ? "; it holds no whole record" : WholeRecordsText(records, 1)) + "\n")
            << result.Err;
        EXPECT_TRUE(bytes == expected.substr(0, bytes.size()));
        EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n\r\n")) << "a record cut short";
        // Below the first limit the run fails at, the C++ runtime itself may run out before
        // main (and abort there), which no code of the program can answer.
        break;
    }
    EXPECT_TRUE(completed);
    EXPECT_TRUE(failed);
}

namespace {

// --like reads what it measures as it streams: a line longer than the memory the process may
// have, or a small gzip file that inflates to a large one, takes the memory of a short record.
struct TLikeMemoryCase {
    const char* Name;
    std::string Setup; // a shell command laying out the input in the case's folder
    std::string Input; // a shell command whose output goes to --like -, or empty for none
    std::string Like;  // the name that --like is given
    std::string Err;
};

void PrintTo(const TLikeMemoryCase& c, std::ostream* out) {
    *out << c.Name;
}

const TLikeMemoryCase kLikeMemoryCases[] = {
    {"line_of_200_mb_on_the_standard_input", "", "{ printf '>r\\n'; head -c 200000000 /dev/zero | tr '\\0' A; }", "-",
     "quilem-cli: composition a=100 c=0 g=0 t=0 (from 200000000 letters of the standard input)\n"},
    {"gzip_of_50_mb_in_one_line", "{ printf '>r\\n'; head -c 50000000 /dev/zero | tr '\\0' C; } | gzip -1 > bomb.gz",
     "", "bomb.gz", "quilem-cli: composition a=0 c=100 g=0 t=0 (from 50000000 letters of bomb.gz)\n"},
};

class CliLikeMemory : public testing::TestWithParam<TLikeMemoryCase> {};

// Under a limit of 100 MB, and with a peak at most 20 MB above that of a run that measures a
// short file.
TEST_P(CliLikeMemory, StaysBounded) {
    const TLikeMemoryCase& c = GetParam();
    TTempFolder folder;
    ASSERT_EQ(RunChild("/bin/sh", {"-c", "printf '>r\\nACGT\\n' > small.fa; " + c.Setup}, folder.Path()).ExitStatus, 0);
    const std::vector<std::string> run{"-q", "-s", "1", "-l", "5", "-o", "x.txt", "--like"};
    std::vector<std::string> small = run;
    small.push_back("small.fa");
    const TChildResult baseline = RunChild(CliPath(), small, folder.Path());
    ASSERT_EQ(baseline.ExitStatus, 0) << baseline.Err;
    const std::string limit = kUnderSanitizer ? "" : "ulimit -v 100000; ";
    const std::string command =
        limit + (c.Input.empty() ? "" : c.Input + " | ") + "\"$0\" -s 1 -l 5 -o x.txt --like " + c.Like;
    const TChildResult result = RunChild("/bin/bash", {"-c", command, CliPath()}, folder.Path());
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_LT(result.MaxResidentKb, baseline.MaxResidentKb + 20000);
}

INSTANTIATE_TEST_SUITE_P(Table, CliLikeMemory, testing::ValuesIn(kLikeMemoryCases), TCaseName());

struct TInterruptCase {
    const char* Name;
    int Signal;
};

class CliInterrupted : public testing::TestWithParam<TInterruptCase> {};

} // namespace

// A file cut in the middle of a sequence would pass for a whole output: it is removed.
TEST_P(CliInterrupted, RemovesTheFileAndExitsWith128PlusTheSignal) {
    TTempFolder folder;
    const auto file = folder.Path() / "big.txt";
    const int signal = GetParam().Signal;
    TChildStreams streams;
    streams.WhileRunning = [&](int pid) {
        for (int i = 0; i < 10000 && !(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0); ++i)
            ::usleep(1000);
        ::kill(pid, signal);
    };
    const TChildResult result =
        RunChild(CliPath(), {"-q", "-l", "100000000", "-n", "20", "-o", "big.txt"}, folder.Path(), streams);
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 128 + signal);
    EXPECT_EQ(result.Err, std::string("quilem-cli: interrupted by ") + GetParam().Name + ", big.txt removed\n");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// An open that waits for a reader (a FIFO) ends at once; the FIFO is not the run's to remove.
TEST_P(CliInterrupted, WaitInAnOpenEndsAtOnce) {
    TTempFolder folder;
    const auto fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int signal = GetParam().Signal;
    TChildStreams streams;
    streams.WhileRunning = [&](int pid) {
        ::usleep(200000); // the child is in its open by now; a signal before is handled alike
        ::kill(pid, signal);
    };
    const TChildResult result = RunChild(CliPath(), {"-q", "-l", "10", "-o", "fifo"}, folder.Path(), streams);
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 128 + signal);
    EXPECT_EQ(result.Err, std::string("quilem-cli: interrupted by ") + GetParam().Name + "\n");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliInterrupted,
                         testing::Values(TInterruptCase{"SIGINT", SIGINT}, TInterruptCase{"SIGTERM", SIGTERM},
                                         TInterruptCase{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The standard output is never removed, whatever it leads to.
TEST(CliCommandRun, InterruptedRunKeepsTheStandardOutput) {
    TTempFolder folder;
    const auto captured = folder.Path().parent_path() / (folder.Path().filename().string() + ".stdout");
    TChildStreams streams;
    streams.WhileRunning = [&](int pid) {
        for (int i = 0; i < 10000 && !(std::filesystem::exists(captured) && std::filesystem::file_size(captured) > 0);
             ++i)
            ::usleep(1000);
        ::kill(pid, SIGINT);
    };
    const TChildResult result =
        RunChild(CliPath(), {"-q", "-l", "100000000", "-n", "20", "-o", "-"}, folder.Path(), streams);
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 130);
    EXPECT_EQ(result.Err, "quilem-cli: interrupted by SIGINT\n");
    EXPECT_FALSE(result.Out.empty());
}

namespace {

// Interrupts a run of long records once `watched` has bytes, after `meanwhile`.
TChildResult InterruptedRun(const TTempFolder& folder, const std::vector<std::string>& args,
                            const std::filesystem::path& watched, const std::function<void()>& meanwhile = {}) {
    TChildStreams streams;
    streams.WhileRunning = [&](int pid) {
        for (int i = 0; i < 10000 && !(std::filesystem::exists(watched) && std::filesystem::file_size(watched) > 0);
             ++i)
            ::usleep(1000);
        if (meanwhile)
            meanwhile();
        ::kill(pid, SIGTERM);
    };
    return RunChild(args.front(), {args.begin() + 1, args.end()}, folder.Path(), streams);
}

} // namespace

// Through a symbolic link, the file removed is the one written: the link's target.
TEST(CliCommandRun, InterruptRemovesTheTargetOfALink) {
    TTempFolder folder;
    std::filesystem::create_symlink("target.txt", folder.Path() / "link.txt");
    const auto target = std::filesystem::canonical(folder.Path()) / "target.txt";
    const TChildResult result = InterruptedRun(
        folder, {CliPath(), "-q", "-l", "100000000", "-n", "20", "-o", "link.txt"}, folder.Path() / "target.txt");
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 143);
    EXPECT_EQ(result.Err, "quilem-cli: interrupted by SIGTERM, " + target.string() + " removed\n");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link.txt"));
}

// With the standard output closed, the open gets descriptor 1; the file is still the run's.
TEST(CliCommandRun, InterruptRemovesAFileOnTheClosedStandardOutput) {
    TTempFolder folder;
    const TChildResult result = InterruptedRun(
        folder, {"/bin/bash", "-c", "exec >&-; exec \"$0\" -q -l 100000000 -n 20 -o closed.txt", CliPath()},
        folder.Path() / "closed.txt");
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 143);
    EXPECT_EQ(result.Err, "quilem-cli: interrupted by SIGTERM, closed.txt removed\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "closed.txt"));
}

// A file renamed during the run is not removed, nor the file that took its name: the written
// file is cut back to its last whole record, and the line says where it now is. Records are
// counted across the change from nine to ten digits too.
struct TRenamedCase {
    const char* Name;
    std::uint32_t FirstRecord;
    std::uint32_t Length;
    std::uintmax_t WrittenBeforeRename;
};

class CliRenamedDuringTheRun : public testing::TestWithParam<TRenamedCase> {};

TEST_P(CliRenamedDuringTheRun, CutsTheFileBackAndLeavesItsNameAlone) {
    const TRenamedCase& c = GetParam();
    TTempFolder folder;
    const auto moved = std::filesystem::canonical(folder.Path()) / "moved.txt";
    const auto out = folder.Path() / "out.txt";
    TChildStreams streams;
    streams.WhileRunning = [&](int pid) {
        for (int i = 0;
             i < 10000 && !(std::filesystem::exists(out) && std::filesystem::file_size(out) >= c.WrittenBeforeRename);
             ++i)
            ::usleep(1000);
        std::filesystem::rename(out, moved);
        WriteFile(out, "precious\n");
        ::kill(pid, SIGTERM);
    };
    const TChildResult result = RunChild(CliPath(),
                                         {"-q", "-s", "1", "-l", std::to_string(c.Length), "-n", "3000000",
                                          "--first-record", std::to_string(c.FirstRecord), "-o", "out.txt"},
                                         folder.Path(), streams);
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 143);
    EXPECT_EQ(result.Err, "quilem-cli: interrupted by SIGTERM, the file written, now " + moved.string() +
                              ", is cut back to its last whole record\n");
    EXPECT_EQ(ReadFile(out), "precious\n");
    const std::string bytes = ReadFile(moved);
    const auto records = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '>'));
    std::uint64_t whole = 0;
    for (std::uint64_t number = c.FirstRecord; number < c.FirstRecord + records; ++number)
        whole += c.Length + 7 + std::to_string(number).size();
    EXPECT_EQ(bytes.size(), whole) << records << " records";
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Table, CliRenamedDuringTheRun,
                         testing::Values(TRenamedCase{"long_records", 1, 1000000, 1},
                                         TRenamedCase{"numbers_of_nine_and_ten_digits", 999999000, 1000, 4 << 20}),
                         [](const auto& info) { return std::string(info.param.Name); });
