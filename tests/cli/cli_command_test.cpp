// quilem-cli run as a user runs it: argument lists in; exit status, exact stderr lines and file
// bytes out. Each case runs the built executable in a fresh temporary folder.

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "engine/random_source.h"
#include "engine/sequence_generator.h"
#include "tests/engine/record_support.h"

namespace {

// The records that a run writes, built here from the engine's generator: from the state `seed`,
// `count` records of `length` letters, all of one composition.
std::string ExpectedRecords(std::uint32_t seed, TComposition composition, bool rna, std::uint32_t length,
                            unsigned count) {
    // One source serves the whole run, so its state carries over from one record to the next:
    // record 2 depends on what was drawn for record 1. Seeding again inside the loop would change
    // every record after the first.
    TRandomSource source;
    source.Seed(seed);
    std::string bytes;
    for (unsigned number = 1; number <= count; ++number) {
        // The composition is used as given, with no correction here. A case whose percentages do
        // not add up to 100 must therefore pass the corrected ones: for 40, 30, 20, 20 the table
        // passes 30, 30, 20, 20. The pool is built anew for each record and before its sequence,
        // and since both calls take the same source, that order is part of the expected bytes.
        const TPool pool = BuildPool(composition, rna, source);
        // Numbers start at 1, line ends are CR LF and an empty line closes each record, the last
        // one too. A record of 5 letters with a one-digit number takes 4 + 5 + 4 = 13 bytes.
        bytes.append(">").append(std::to_string(number)).append("\r\n");
        bytes.append(BuildSequence(pool, length, source, [] {})).append("\r\n\r\n");
    }
    return bytes;
}

// The values stand in the order a, c, g, t, as in every other composition here.
constexpr TComposition kEven{25, 25, 25, 25};
// Written out by hand rather than taken from ExpectedRecords. The expected bytes of most other
// cases come from the engine itself, so a change in the engine could alter both sides alike and go
// unseen; these literals would still fail.
const std::string kKnownRecords = ">1\r\nacaga\r\n\r\n>2\r\ntaagt\r\n\r\n";
// The same letters as above with u for each t: the RNA switch changes the spelling and leaves the
// drawn positions as they are.
const std::string kKnownRecordsRna = ">1\r\nacaga\r\n\r\n>2\r\nuaagu\r\n\r\n";
const std::string kHint = "quilem-cli: see 'quilem-cli --help' for the options\n";

// What becomes of x.txt in the case's folder.
enum TFile { flAbsent, flAny, flBytes };

// One run and what it must leave behind. Name also becomes the last part of the test's name, so it
// must be unique in the table and hold only letters, digits and underscores. Err is compared as a
// whole, so an empty string demands silence on stderr. Bytes is looked at only when File is
// flBytes.
struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Exit;
    std::string Err;
    TFile File = flAny;
    std::string Bytes = {};
};

// googletest finds this overload through the argument's type, so it has to stay in the namespace
// of TCase. Without it a failing case would be shown as a dump of the struct's raw bytes.
void PrintTo(const TCase& c, std::ostream* out) {
    *out << c.Name;
}

// clang-format off
std::vector<TCase> Cases() {
    // Some numbers behind the table: "$19" is hexadecimal 25, and 42 + 0x1F + 7 + 20 is 100, so
    // neither case prints a correction. 40+30+20+20 is 10 too high and a drops to 30; 25+25+25+15
    // is 10 too low and t rises to 25. Cut to 16 bits, 65536 would read as 0, 65637 as 101, 32768
    // as -32768 and 0x10019 as 25, yet each must be refused by its full value. Several refusals
    // come in a fixed order, not that of the arguments: "every_refusal" gives -n first and sees it
    // reported last.
    return {
        // The known records from state 0, byte for byte.
        {"known_records", {"-s", "0", "-l", "5", "-n", "2", "-o", "x.txt"}, 0, "", flBytes, kKnownRecords},
        {"known_records_rna", {"-s", "0", "-l", "5", "-n", "2", "--rna", "-o", "x.txt"}, 0, "", flBytes,
         kKnownRecordsRna},
        {"long_names", {"--seed=0", "--length=5", "--count", "2", "--output", "x.txt"}, 0, "", flBytes,
         kKnownRecords},
        {"defaults", {"-s", "7", "-o", "x.txt"}, 0, "", flBytes, ExpectedRecords(7, kEven, false, 100, 1)},
        // Values read with the integer text syntax of the fields.
        {"integer_text_syntax", {"-s", "0", "-l", "0x5", "-n", " 2", "-a", "+25", "-c", "$19", "-o", "x.txt"}, 0, "",
         flBytes, kKnownRecords},
        {"syntax_adds_up_to_100", {"-s", "3", "-a", " 42", "-c", "0x1F", "-g", "+7", "-t", "20", "-l", "9", "-o", "x.txt"},
         0, "", flBytes, ExpectedRecords(3, {42, 31, 7, 20}, false, 9, 1)},
        {"count_zero", {"-s", "0", "-n", "0", "-o", "x.txt"}, 0, "", flBytes, ""},
        {"length_zero_opens_nothing", {"-s", "0", "-l", "0", "-o", "x.txt"}, 0, "", flAbsent},
        {"last_value_counts", {"-s", "0", "-l", "9", "-l", "5", "-n", "2", "-o", "x.txt"}, 0, "", flBytes,
         kKnownRecords},

        // The composition correction, with the adjusted values.
        {"sum_higher",
         {"-s", "0", "-a", "40", "-c", "30", "-g", "20", "-t", "20", "-l", "5", "-n", "2", "-o", "x.txt"}, 0,
         "quilem-cli: Sum of per cent values is higher than 100%\n"
         "quilem-cli: composition a=30 c=30 g=20 t=20\n",
         flBytes, ExpectedRecords(0, {30, 30, 20, 20}, false, 5, 2)},
        {"sum_higher_all_100", {"-s", "1", "-a", "100", "-c", "100", "-g", "100", "-t", "100", "-o", "x.txt"}, 0,
         "quilem-cli: Sum of per cent values is higher than 100%\n"
         "quilem-cli: composition a=0 c=0 g=0 t=100\n",
         flBytes, ExpectedRecords(1, {0, 0, 0, 100}, false, 100, 1)},
        {"sum_lower", {"-s", "0", "-a", "25", "-c", "25", "-g", "25", "-t", "15", "-l", "5", "-o", "x.txt"}, 0,
         "quilem-cli: Sum of percent values is lower than 100%\n"
         "quilem-cli: composition a=25 c=25 g=25 t=25\n",
         flBytes, ExpectedRecords(0, kEven, false, 5, 1)},
        {"sum_lower_all_zero", {"-s", "0", "-a", "0", "-c", "0", "-g", "0", "-t", "0", "-l", "5", "--rna", "-o", "x.txt"},
         0,
         "quilem-cli: Sum of percent values is lower than 100%\n"
         "quilem-cli: composition a=0 c=0 g=0 t=100\n",
         flBytes, ExpectedRecords(0, {0, 0, 0, 100}, true, 5, 1)},
        {"quiet_correction", {"-q", "-s", "0", "-a", "40", "-c", "30", "-g", "20", "-t", "20", "-l", "5", "-o", "x.txt"},
         0, "", flBytes, ExpectedRecords(0, {30, 30, 20, 20}, false, 5, 1)},

        // Each field rule's refusal: nothing written, exit 2, the option as written.
        {"percent_not_allowed", {"-o", "x.txt", "-a", "101"}, 2, "quilem-cli: -a: You have inserted not allowed chars\n",
         flAbsent},
        {"percent_empty", {"-o", "x.txt", "-t", ""}, 2, "quilem-cli: -t: You have inserted not allowed chars\n",
         flAbsent},
        {"percent_minimum", {"-o", "x.txt", "-c", "-1"}, 2, "quilem-cli: -c: Minimum permitted value is 0\n",
         flAbsent},
        {"percent_maximum", {"-o", "x.txt", "-g150"}, 2, "quilem-cli: -g: Maximum permitted value is 100\n",
         flAbsent},
        // A percent is judged as a whole number, never by its low 16 bits.
        {"percent_low_bits_zero", {"-o", "x.txt", "-a", "65536"}, 2, "quilem-cli: -a: Maximum permitted value is 100\n",
         flAbsent},
        {"percent_low_bits_marker", {"-o", "x.txt", "-c", "65637"}, 2, "quilem-cli: -c: Maximum permitted value is 100\n",
         flAbsent},
        {"percent_low_bits_negative", {"-o", "x.txt", "-g", "32768"}, 2,
         "quilem-cli: -g: Maximum permitted value is 100\n", flAbsent},
        {"percent_hex_low_bits_in_range", {"-o", "x.txt", "-t", "0x10019"}, 2,
         "quilem-cli: -t: Maximum permitted value is 100\n", flAbsent},
        {"percent_negative_low_bits_zero", {"-o", "x.txt", "-a", "-65536"}, 2,
         "quilem-cli: -a: Minimum permitted value is 0\n", flAbsent},
        {"percent_trailing_blank", {"-o", "x.txt", "-t", "25 "}, 2,
         "quilem-cli: -t: You have inserted not allowed chars\n", flAbsent},
        {"length_maximum_long", {"-o", "x.txt", "--length", "100000001"}, 2,
         "quilem-cli: --length: Maximum permitted value is 100.000.000\n", flAbsent},
        {"length_maximum_short", {"-o", "x.txt", "-l", "100000001"}, 2,
         "quilem-cli: -l: Maximum permitted value is 100.000.000\n", flAbsent},
        {"length_negative", {"-o", "x.txt", "--length=-1"}, 2,
         "quilem-cli: --length: Maximum permitted value is 100.000.000\n", flAbsent},
        {"length_not_allowed", {"-o", "x.txt", "-ql", "200000000"}, 2,
         "quilem-cli: -l: You have inserted not allowed chars\n", flAbsent},
        {"count_maximum", {"-o", "x.txt", "-n", "4294967296"}, 2,
         "quilem-cli: -n: '4294967296' is not a number 0..4294967295\n", flAbsent},
        {"count_not_allowed", {"-o", "x.txt", "--count", "abc"}, 2,
         "quilem-cli: --count: 'abc' is not a number 0..4294967295\n", flAbsent},
        {"every_refusal", {"-n", "-1", "-a", "x", "-o", "x.txt", "--length", "1e3"}, 2,
         "quilem-cli: -a: You have inserted not allowed chars\n"
         "quilem-cli: --length: You have inserted not allowed chars\n"
         "quilem-cli: -n: '-1' is not a number 0..4294967295\n",
         flAbsent},

        // Usage errors.
        {"seed_negative", {"-o", "x.txt", "-s", "-1"}, 2,
         "quilem-cli: -s: '-1' is not a decimal number 0..4294967295\n", flAbsent},
        {"seed_too_large", {"-o", "x.txt", "--seed", "4294967296"}, 2,
         "quilem-cli: --seed: '4294967296' is not a decimal number 0..4294967295\n", flAbsent},
        {"seed_hexadecimal", {"-o", "x.txt", "--seed=0x10"}, 2,
         "quilem-cli: --seed: '0x10' is not a decimal number 0..4294967295\n", flAbsent},
        {"seed_blank", {"-o", "x.txt", "-s", " 1"}, 2, "quilem-cli: -s: ' 1' is not a decimal number 0..4294967295\n",
         flAbsent},
        {"seed_largest", {"-o", "x.txt", "-s", "4294967295", "-l", "3"}, 0, "", flBytes,
         ExpectedRecords(4294967295u, kEven, false, 3, 1)},
        {"seed_with_control_characters", {"-o", "x.txt", "-s", "1\x1b[2J\a"}, 2,
         "quilem-cli: -s: '1\\x1b[2J\\x07' is not a decimal number 0..4294967295\n", flAbsent},
        {"unknown_option", {"-o", "x.txt", "--frobnicate"}, 2,
         "quilem-cli: The following argument was not expected: --frobnicate\n" + kHint, flAbsent},
        {"unknown_short_option", {"-o", "x.txt", "-x"}, 2,
         "quilem-cli: The following argument was not expected: -x\n" + kHint, flAbsent},
        {"stray_argument", {"-o", "x.txt", "y.txt"}, 2,
         "quilem-cli: The following argument was not expected: y.txt\n" + kHint, flAbsent},
        {"no_output", {"-l", "5"}, 2, "quilem-cli: --output is required\n" + kHint, flAbsent},
        {"output_without_name", {"-o"}, 2, "quilem-cli: --output: 1 required FILE missing\n" + kHint, flAbsent},
        {"output_empty_name", {"-o", ""}, 2, "quilem-cli: -o: the file name is empty\n", flAbsent},

        // Failures of the run: exit 1, the message after the full stop rule.
        {"missing_folder", {"-s", "0", "-o", "nowhere/x.txt"}, 1, "quilem-cli: Invalid filename.\n", flAbsent},
        {"folder_as_output", {"-s", "0", "-o", "."}, 1, "quilem-cli: File access denied.\n", flAbsent},
        {"full_disk", {"-s", "0", "-o", "/dev/full"}, 1, "quilem-cli: I/O error 112.\n", flAbsent},
    };
}
// clang-format on

class CliCommand : public testing::TestWithParam<TCase> {};

// Runs one row of the table in its own folder, which is also the child's working folder, so the
// relative name x.txt lands there and no case sees another's files.
TEST_P(CliCommand, Runs) {
    const TCase& c = GetParam();
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), c.Args, folder.Path());
    // An exit status means something only after a normal exit, so a child ended by a signal stops
    // the case here and the signal's number is shown.
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, c.Exit);
    EXPECT_EQ(result.Err, c.Err);
    // No row writes to "-", so standard output must stay empty for all of them, refusals included.
    EXPECT_EQ(result.Out, "");
    // The name is fixed even for rows that write elsewhere or name no output. For "missing_folder"
    // or "full_disk" the check shows that no x.txt turned up by mistake.
    const auto file = folder.Path() / "x.txt";
    switch (c.File) {
    case flAbsent:
        EXPECT_FALSE(std::filesystem::exists(file));
        break;
    case flBytes:
        // Stops the case before ReadFile is tried on a file that is not there. "count_zero" needs
        // this check as well: its file must exist and be empty, while "length_zero_opens_nothing"
        // must have no file at all.
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(ReadFile(file), c.Bytes);
        break;
    case flAny:
        break;
    }
}

// The last argument replaces googletest's running index with the row's name, so a single row can
// be picked with a filter and keeps its name when rows are added above it.
INSTANTIATE_TEST_SUITE_P(Table, CliCommand, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

TEST(CliCommandRun, SameCommandTwiceGivesIdenticalFiles) {
    TTempFolder folder;
    const std::vector<std::string> args{"-s", "123456", "-l", "3000", "-n", "7", "-o", "x.txt"};
    ASSERT_EQ(RunChild(CliPath(), args, folder.Path()).ExitStatus, 0);
    // Read before the second run, which writes over the same file.
    const std::string first = ReadFile(folder.Path() / "x.txt");
    ASSERT_EQ(RunChild(CliPath(), args, folder.Path()).ExitStatus, 0);
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), first);
    // Two equal files could still be equally wrong, so the first is also held against the engine's
    // own output.
    EXPECT_EQ(first, ExpectedRecords(123456, kEven, false, 3000, 7));
}

TEST(CliCommandRun, StandardOutputGetsTheSameBytes) {
    TTempFolder folder;
    // The two argument lists differ only in the output name, so any difference in the bytes comes
    // from the way they are written.
    const TChildResult toFile = RunChild(CliPath(), {"-s", "0", "-l", "5", "-n", "2", "-o", "x.txt"}, folder.Path());
    const TChildResult toOut = RunChild(CliPath(), {"-s", "0", "-l", "5", "-n", "2", "-o", "-"}, folder.Path());
    ASSERT_EQ(toFile.ExitStatus, 0);
    ASSERT_EQ(toOut.ExitStatus, 0);
    EXPECT_EQ(toOut.Out, ReadFile(folder.Path() / "x.txt"));
    EXPECT_EQ(toOut.Out, kKnownRecords);
    EXPECT_EQ(toOut.Err, "");
    // "-" must be taken as standard output and not create a file of that name.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "-"));

    // Larger than the output file's buffer, with corrections and RNA.
    const std::vector<std::string> args{"-s", "99", "-a", "50",    "-c", "50", "-g",   "10",
                                        "-t", "10", "-l", "70001", "-n", "3",  "--rna"};
    // Builds both argument lists from one base, so the large runs cannot drift apart when the
    // options are edited.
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
    // 50+50+10+10 is 120; the 20 too many come off a, which leaves 30, 50, 10, 10.
    EXPECT_EQ(bigOut.Out, ExpectedRecords(99, {30, 50, 10, 10}, true, 70001, 3));
    // Compares the messages of the two runs with each other: sending the records to standard
    // output must not change what goes to stderr. The exact wording of a correction is checked in
    // the table.
    EXPECT_EQ(bigOut.Err, bigFile.Err);
}

TEST(CliCommandRun, ClosedPipeEndsQuietly) {
    TTempFolder folder;
    // Fifty records of a million letters are far more than a pipe holds, so the program is still
    // writing when the reader goes away after 10 bytes. There is no -s and no -q, which is why a
    // seed line is expected below.
    const TChildResult result = RunChild(CliPath(), {"-o", "-", "-l", "1000000", "-n", "50"}, folder.Path(),
                                         {.Out = smPipe, .Err = smPipe, .OutKeep = 10});
    // By default a write to a pipe without a reader ends the process with SIGPIPE. This asks for a
    // normal exit instead, and the next check for status 0.
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out.size(), 10u);
    EXPECT_EQ(result.Out.substr(0, 4), ">1\r\n");
    // Only the seed line: no message about the pipe.
    EXPECT_TRUE(std::regex_match(result.Err, std::regex("quilem-cli: seed [0-9]+\n"))) << result.Err;
}

TEST(CliCommandRun, ClosedPipeWithShortRecordsEndsQuietly) {
    TTempFolder folder;
    // The same with many small records. About 1.4 MB is to be written, well beyond the usual 64
    // KiB of a Linux pipe, so this run cannot finish before the pipe closes either. With -q not
    // even the seed line may appear.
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
    // regex_match has to cover the whole text, so any further line on stderr fails here. The match
    // keeps iterators into first.Err, which must stay unchanged until match[1] has been used for
    // the second run.
    ASSERT_TRUE(std::regex_match(first.Err, match, std::regex("quilem-cli: seed ([0-9]+)\n"))) << first.Err;
    const std::string bytes = ReadFile(folder.Path() / "x.txt");

    // The printed seed is given back with -s and the output goes to a second file, so the first
    // one stays available. A seed that the user gave is not printed again, hence the empty stderr.
    const TChildResult again =
        RunChild(CliPath(), {"-l", "50", "-n", "3", "-s", match[1], "-o", "y.txt"}, folder.Path());
    ASSERT_EQ(again.ExitStatus, 0);
    EXPECT_EQ(again.Err, "");
    EXPECT_EQ(ReadFile(folder.Path() / "y.txt"), bytes);
}

TEST(CliCommandRun, QuietPrintsNoSeed) {
    TTempFolder folder;
    // No -s is given, so without -q this run would print its seed.
    const TChildResult result = RunChild(CliPath(), {"-q", "-o", "x.txt"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, "");
}

TEST(CliCommandRun, ExistingFileIsEmptiedFirst) {
    TTempFolder folder;
    // 5000 bytes against the 26 of the two known records: if the old content were merely written
    // over, a tail of z would remain.
    WriteFile(folder.Path() / "x.txt", std::string(5000, 'z'));
    const TChildResult result = RunChild(CliPath(), {"-s", "0", "-l", "5", "-n", "2", "-o", "x.txt"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), kKnownRecords);
}

TEST(CliCommandRun, LengthZeroLeavesAnExistingFileAlone) {
    TTempFolder folder;
    WriteFile(folder.Path() / "x.txt", "keep");
    // A length of zero must not cut the checks short: the bad count is still refused with status
    // 2.
    const TChildResult result = RunChild(CliPath(), {"-s", "0", "-l", "0", "-n", "x", "-o", "x.txt"}, folder.Path());
    // The count's text is refused by its rule before any run.
    EXPECT_EQ(result.ExitStatus, 2);
    const TChildResult zero = RunChild(CliPath(), {"-s", "0", "-l", "0", "-o", "x.txt"}, folder.Path());
    EXPECT_EQ(zero.ExitStatus, 0);
    EXPECT_EQ(zero.Err, "");
    // Checked once after both runs, so it covers the refused one and the one that had nothing to
    // write.
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), "keep");
}

TEST(CliCommandRun, RefusalLeavesAnExistingFileAlone) {
    TTempFolder folder;
    WriteFile(folder.Path() / "x.txt", "keep");
    // The values must be judged before the output is opened, since opening it empties the file.
    const TChildResult result = RunChild(CliPath(), {"-o", "x.txt", "-a", "101"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), "keep");
}

TEST(CliCommandRun, ReadOnlyFileIsRefused) {
    // Permission bits do not stop root, so the open would succeed and the test would fail for no
    // good reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TTempFolder folder;
    WriteFile(folder.Path() / "x.txt", "keep");
    // Called without options, permissions() replaces all the mode bits, so the owner's write bit
    // goes too.
    std::filesystem::permissions(folder.Path() / "x.txt", std::filesystem::perms::owner_read);
    const TChildResult result = RunChild(CliPath(), {"-s", "0", "-o", "x.txt"}, folder.Path());
    // Status 1 and not 2: the arguments are in order and the run itself fails.
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err, "quilem-cli: File access denied.\n");
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), "keep");
}

TEST(CliCommandRun, HelpDescribesEveryOption) {
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), {"--help"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, "");
    // Each text may stand anywhere in the help. The list is kept by hand, so a new option is
    // checked only once its text is added here.
    for (const char* text : {"-o,--output FILE",
                             "-a PCT",
                             "-c PCT",
                             "-g PCT",
                             "-t PCT",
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
                             "repeats after 2^32 draws",
                             "--compress",
                             "--level N",
                             "--no-eof-block",
                             "--index",
                             "--report FILE",
                             "--check REPORT",
                             "Examples:\n  quilem-cli -o "})
        EXPECT_NE(result.Out.find(text), std::string::npos) << text;
    // Laid out for 80 columns.
    std::size_t start = 0;
    while (start < result.Out.size()) {
        const std::size_t end = result.Out.find('\n', start);
        // The length leaves out the line feed. 79 is the limit because a line that fills column 80
        // makes some terminals wrap or add an empty line.
        EXPECT_LE(end - start, 79u) << result.Out.substr(start, end - start);
        start = end + 1;
    }
    // -h must give the same text as --help, and help wins over a valid output name: nothing is run
    // and no file appears.
    EXPECT_EQ(RunChild(CliPath(), {"-o", "x.txt", "-h"}, folder.Path()).Out, result.Out);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x.txt"));
}

TEST(CliCommandRun, Version) {
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), {"--version"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    // Compared in full, so this string has to change together with the program's version.
    EXPECT_EQ(result.Out, "quilem-cli 1.1.0\n");
    EXPECT_EQ(result.Err, "");
}

} // namespace

TEST(CliCommandRun, TwentyRunsStartedTogetherGetTwentySeeds) {
    TTempFolder folder;
    // With sh -c the first argument after the script becomes $0, here the path of the program.
    // Each run goes to the background with stderr in a file of its own, seed1 to seed20, and the
    // final wait keeps the shell from returning before they have all finished.
    const std::string script = "for i in $(seq 20); do \"$0\" -l 1 -o /dev/null 2> seed$i & done; wait";
    const TChildResult result = RunChild("/bin/sh", {"-c", script, CliPath()}, folder.Path());
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    std::set<std::string> seeds;
    // A plain wait returns 0 whatever the background runs returned, so the shell's status says
    // nothing about them. Each file is therefore checked for exactly one seed line.
    for (int i = 1; i <= 20; ++i) {
        const std::string err = ReadFile(folder.Path() / ("seed" + std::to_string(i)));
        ASSERT_TRUE(std::regex_match(err, std::regex("quilem-cli: seed [0-9]+\n"))) << err;
        seeds.insert(err);
    }
    // A set drops duplicates, so two runs with the same seed would leave fewer than 20 entries.
    EXPECT_EQ(seeds.size(), 20u);
}

// The file-size limit is a failed write like a full disk: a message, exit 1, and the file keeps
// the bytes that fitted.
TEST(CliCommandRun, FileSizeLimitIsAnErrorAndTheFileKeepsWhatFitted) {
    // The limit of 10 KiB is 10240 bytes, while 100 records of 1000 letters need more than 100000,
    // so the run is bound to hit it. The exec puts the program in the shell's place, so the status
    // seen below is its own.
    TTempFolder folder;
    // bash counts the limit in KiB (dash in 512-byte blocks).
    const TChildResult result = RunChild(
        "/bin/bash", {"-c", "ulimit -f 10; exec \"$0\" -s 1 -l 1000 -n 100 -o f.txt", CliPath()}, folder.Path());
    // Going past the limit raises SIGXFSZ, which by default ends the process. A normal exit shows
    // that the program got as far as reporting the failed write.
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err, "quilem-cli: I/O error 1027.\n");
    const std::string bytes = ReadFile(folder.Path() / "f.txt");
    // The size is settled first, so a short file is reported by its length and the comparison
    // below deals with equal lengths.
    ASSERT_EQ(bytes.size(), 10u * 1024);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 10240 bytes.
    EXPECT_TRUE(bytes == ExpectedRecords(1, kEven, false, 1000, 100).substr(0, 10 * 1024));
}

namespace {

// Name serves as the test's name and as the text expected in the program's message, so it must be
// spelled exactly as the program prints the signal.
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
    // Runs while the child is alive and sends the signal. It captures locals by reference, which
    // is fine because they outlive the call to RunChild.
    streams.WhileRunning = [&](int pid) {
        // Waits until the file has some bytes, so that the signal meets a run in the middle of its
        // output. The test for existence comes first because file_size throws for a missing file.
        // After 10000 rounds of a millisecond, about ten seconds, the signal is sent regardless,
        // so a child that writes nothing cannot hang the test.
        for (int i = 0; i < 10000 && !(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0); ++i)
            ::usleep(1000);
        ::kill(pid, signal);
    };
    // Two thousand million letters take long enough that the run is still busy when the signal
    // comes. -q leaves the message about the interruption as the only text on stderr.
    const TChildResult result =
        RunChild(CliPath(), {"-q", "-l", "100000000", "-n", "20", "-o", "big.txt"}, folder.Path(), streams);
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    // The program has to catch the signal and exit by itself: 130 for SIGINT (2), 143 for SIGTERM
    // (15), 129 for SIGHUP (1).
    EXPECT_EQ(result.ExitStatus, 128 + signal);
    EXPECT_EQ(result.Err, std::string("quilem-cli: interrupted by ") + GetParam().Name + ", big.txt removed\n");
    EXPECT_FALSE(std::filesystem::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliInterrupted,
                         testing::Values(TInterruptCase{"SIGINT", SIGINT}, TInterruptCase{"SIGTERM", SIGTERM},
                                         TInterruptCase{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The standard output is never removed, whatever it leads to.
TEST(CliCommandRun, InterruptedRunKeepsTheStandardOutput) {
    TTempFolder folder;
    // The file that collects the child's standard output lies beside the temporary folder: for a
    // folder "abc" it is "abc.stdout" in the parent. This name must match the one RunChild uses,
    // or the wait below runs to its full ten seconds before the signal goes out.
    const auto captured = folder.Path().parent_path() / (folder.Path().filename().string() + ".stdout");
    TChildStreams streams;
    // The same wait as for a named output file, but on the collected standard output.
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
    // Without "removed", unlike the message for a named file.
    EXPECT_EQ(result.Err, "quilem-cli: interrupted by SIGINT\n");
    // What had been written before the signal must still be there.
    EXPECT_FALSE(result.Out.empty());
}
