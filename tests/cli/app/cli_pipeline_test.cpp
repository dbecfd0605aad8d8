// quilem-cli in pipelines: the layout options against the letters of the default run, record
// numbers past 65,535, slices joined with cat, any number of threads, the period warning, and a
// real FASTA reader.

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "engine/draw/sequence_generator.h"
#include "engine/random/random_jump.h"
#include "engine/random/random_source.h"
#include "tests/support/arguments.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"
#include "tests/support/record_support.h"

namespace {

// Runs quilem-cli with `args` and "-o -"; its standard output, which must be a complete run.
std::string Output(const std::vector<std::string>& args) {
    // Puts `-q` and `-o -` after the caller's options, so the records arrive on standard output
    // and standard error has to stay empty. The checks are EXPECT, not ASSERT, because ASSERT
    // compiles only in functions that return void; after a failed check the caller still gets
    // whatever was written.
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), With(args, {"-q", "-o", "-"}), folder.Path());
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    return result.Out;
}

// The letters of each record of the desktop program's format.
std::vector<std::string> LettersOf(const std::string& records) {
    // Expects whole records, each a header line, one line of letters and an empty line, all with
    // CR LF. In ">1\r\nacg\r\n\r\n" the header ends at offset 2, so the letters start at 4 and end
    // at 7, and the next record would start at 11. Wrapped or `--fasta` output can't be read this
    // way, which is why the tests take their letters from an unwrapped run.
    std::vector<std::string> letters;
    std::size_t pos = 0;
    while (pos < records.size()) {
        const std::size_t start = records.find("\r\n", pos) + 2;
        const std::size_t end = records.find("\r\n\r\n", start);
        letters.push_back(records.substr(start, end - start));
        pos = end + 4;
    }
    return letters;
}

// The defaults describe a run without layout options, so `{}` in a table means that the options
// leave the output as it was. A Width of 0 puts the whole sequence on one line. The tables fill
// the fields by position, so their order matters.
struct TLayout {
    std::string Prefix;
    std::string LineEnd = "\r\n";
    bool BlankLine = true;
    std::size_t Width = 0;
    bool Upper = false;
};

// The records laid out by hand around the given letters, numbered from `first`.
std::string LaidOut(const TLayout& layout, const std::vector<std::string>& letters, std::uint64_t first = 1) {
    std::string bytes;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        std::string sequence = letters[i];
        // The cast to unsigned char keeps the argument of toupper in its valid range, since a
        // negative char would be undefined behaviour.
        if (layout.Upper)
            for (char& c : sequence)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The sum is 64-bit, so numbers past 65,535 do not wrap here and can show up a wrap in the
        // program.
        bytes += ">" + layout.Prefix + std::to_string(first + i) + layout.LineEnd;
        // A width of 0 becomes the length, which gives one line. For an empty sequence the step
        // would stay 0, but the loop below then never starts, so it can't run forever.
        const std::size_t width = layout.Width == 0 ? sequence.size() : layout.Width;
        // Each piece gets its own line end, the short last one too: 150 letters at width 60 give
        // lines of 60, 60 and 30. At width 150 there is one line and no empty one after it.
        for (std::size_t at = 0; at < sequence.size(); at += width)
            bytes += sequence.substr(at, width) + layout.LineEnd;
        // With the default layout this second line end completes the "\r\n\r\n" by which LettersOf
        // finds the end of a record.
        if (layout.BlankLine)
            bytes += layout.LineEnd;
    }
    return bytes;
}

// FASTA in capitals, as its readers expect.
const TLayout kFasta{"", "\n", false, 60, true};

// Options are added to the common arguments of the test; Layout is what LaidOut must then use to
// rebuild the output from the default run's letters.
struct TLayoutCase {
    const char* Name;
    std::vector<std::string> Options;
    TLayout Layout;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages;
// without it, it would print the object's raw bytes.
void PrintTo(const TLayoutCase& c, std::ostream* out) {
    *out << c.Name;
}

class CliLayout : public testing::TestWithParam<TLayoutCase> {};

// The letters come from a run with the same seed and no layout options, and LaidOut dresses them
// by hand. A layout option that changed the draws would therefore fail here as surely as a
// misplaced line end. Both alphabets are run, because the change of case must hold for the letters
// of `--rna` too.
TEST_P(CliLayout, SameLettersAsTheDefaultRun) {
    const TLayoutCase& c = GetParam();
    const std::vector<std::string> values{"-s", "5", "-a", "40", "-c", "10", "-l", "150", "-n", "4"};
    for (const bool rna : {false, true}) {
        const std::vector<std::string> run = rna ? With(values, {"--rna"}) : values;
        const std::vector<std::string> letters = LettersOf(Output(run));
        // Stops here if the default run wasn't split into its four records, as the comparison
        // below would then mean nothing.
        ASSERT_EQ(letters.size(), 4u);
        EXPECT_EQ(Output(With(run, c.Options)), LaidOut(c.Layout, letters));
    }
}

// A `{}` layout marks options that must change nothing, such as a width of 1000 for 150 letters.
// "fasta_narrow" gives the width before `--fasta`, so an explicit width has to win over the 60 of
// `--fasta` whatever the order. "everything" leaves a short last line: four lines of 33 and one of
// 18.
const TLayoutCase kLayoutCases[] = {
    {"fasta", {"--fasta"}, kFasta},
    {"fasta_one_line", {"--fasta", "-w", "0"}, {"", "\n", false, 0, true}},
    {"fasta_width_of_the_length", {"--fasta", "--width=150"}, {"", "\n", false, 150, true}},
    {"fasta_narrow", {"-w7", "--fasta"}, {"", "\n", false, 7, true}},
    {"fasta_lower", {"--fasta", "--lower"}, {"", "\n", false, 60, false}},
    {"desktop_lower_is_its_own", {"--lower"}, {}},
    {"desktop_named", {"--desktop"}, {}},
    {"width_keeps_the_desktop_line_ends", {"-w", "70"}, {"", "\r\n", true, 70, false}},
    {"width_past_the_length", {"-w", "1000"}, {}},
    {"upper", {"--upper"}, {"", "\r\n", true, 0, true}},
    {"prefix", {"--prefix", "read_"}, {"read_", "\r\n", true, 0, false}},
    {"everything", {"--fasta", "--upper", "--prefix=chr.", "-w", "33"}, {"chr.", "\n", false, 33, true}},
    {"prefix_empty", {"--prefix", ""}, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, CliLayout, testing::ValuesIn(kLayoutCases), TCaseName());

TEST(CliPipeline, NumbersGoOnPastSixteenBits) {
    const std::vector<std::string> values{"-s", "8", "-l", "3", "-n", "70000"};
    const std::vector<std::string> letters = LettersOf(Output(values));
    // Must be an ASSERT: the iterator `letters.begin() + 65000` further down is valid only if the
    // records are there.
    ASSERT_EQ(letters.size(), 70000u);
    const std::string fasta = Output(With(values, {"--fasta", "--prefix", "s"}));
    EXPECT_EQ(fasta, LaidOut({"s", "\n", false, 60, true}, letters));
    // 65535 is the last number that 16 bits hold; a 16-bit counter would write 0 for the next
    // record.
    EXPECT_NE(fasta.find("\n>s65535\n"), std::string::npos);
    EXPECT_NE(fasta.find("\n>s65536\n"), std::string::npos);
    EXPECT_NE(fasta.find("\n>s70000\n"), std::string::npos);
    // Up to 65,000 records the count is the desktop program's: the same records, in front.
    std::vector<std::string> first(letters.begin(), letters.begin() + 65000);
    EXPECT_EQ(Output({"-s", "8", "-l", "3", "-n", "65000"}), LaidOut({}, first));
}

// Layout holds command-line options here, not a TLayout. They go to the whole run and to every
// slice alike.
struct TSliceCase {
    const char* Name;
    std::vector<std::string> Layout;
};

void PrintTo(const TSliceCase& c, std::ostream* out) {
    *out << c.Name;
}

class CliSlices : public testing::TestWithParam<TSliceCase> {};

// Slices at K = 1, 2 and near the end, joined in order, are the whole run byte for byte.
TEST_P(CliSlices, JoinedWithCatMakeTheWholeRun) {
    const std::vector<std::string> values = With({"-s", "9", "-l", "150", "-a", "10", "-c", "40"}, GetParam().Layout);
    TTempFolder folder;
    const std::string whole = Output(With(values, {"-n", "20"}));
    // Pairs of first record and count, which must follow on without gap or overlap and add up to
    // the 20 of the whole run: record 1, records 2 to 17, 18 and 19, and 20.
    const std::vector<std::pair<const char*, const char*>> slices{{"1", "1"}, {"2", "16"}, {"18", "2"}, {"20", "1"}};
    std::string command = "cat";
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const std::string name = "slice" + std::to_string(i);
        // Each slice is a process of its own with the same seed, so it has to find its place in
        // the random source from `--first-record` alone. The names are relative to the folder in
        // which cat runs later.
        const TChildResult result = RunChild(
            CliPath(), With(values, {"-q", "--first-record", slices[i].first, "-n", slices[i].second, "-o", name}),
            folder.Path());
        ASSERT_EQ(result.ExitStatus, 0) << result.Err;
        command += " " + name;
    }
    // The command lists the files in the order of the slices, "cat slice0 slice1 slice2 slice3";
    // another order would give other bytes.
    const TChildResult joined = RunChild("/bin/sh", {"-c", command}, folder.Path());
    ASSERT_EQ(joined.ExitStatus, 0);
    EXPECT_EQ(joined.Out, whole);
}

const TSliceCase kSliceCases[] = {
    {"desktop_layout", {}},
    {"fasta", {"--fasta", "--prefix", "r"}},
};

INSTANTIATE_TEST_SUITE_P(Table, CliSlices, testing::ValuesIn(kSliceCases), TCaseName());

struct TThreadsCase {
    const char* Name;
    std::vector<std::string> Args;
};

void PrintTo(const TThreadsCase& c, std::ostream* out) {
    *out << c.Name;
}

class CliThreads : public testing::TestWithParam<TThreadsCase> {};

// Any number of threads, and the default, writes the bytes of one thread.
TEST_P(CliThreads, WriteTheBytesOfOneThread) {
    const std::vector<std::string>& args = GetParam().Args;
    const std::string single = Output(With(args, {"-j", "1"}));
    // Without this, runs that write nothing would all compare equal and the test would pass.
    ASSERT_FALSE(single.empty());
    for (const char* threads : {"2", "3", "8"})
        EXPECT_EQ(Output(With(args, {"--threads", threads})), single) << threads << " threads";
    // No thread option at all, so the program picks the number itself.
    EXPECT_EQ(Output(args), single) << "the default";
}

// Records of 2,500,000 letters are cut into pieces of at most 1 MiB.
const TThreadsCase kThreadsCases[] = {
    {"long_records_in_pieces", {"-s", "3", "-l", "2500000", "-n", "2"}},
    {"many_short_records", {"-s", "4", "-l", "100", "-n", "30000"}},
    {"fasta_long_record", {"-s", "5", "-l", "2500000", "--fasta"}},
    {"wrapped_slice_with_prefix",
     {"-s", "6", "-l", "100000", "-n", "25", "-w", "77", "--first-record", "1000", "--upper", "--prefix", "r", "-a",
      "10", "-c", "40"}},
};

INSTANTIATE_TEST_SUITE_P(Table, CliThreads, testing::ValuesIn(kThreadsCases), TCaseName());

TEST(CliPipeline, LastNumberableRecord) {
    // Record 4294967295 of a run of 5-letter records: the source jumped over all the others.
    TRandomSource source;
    // A record takes 100 draws more than it has letters, here 105. Skipping 4294967294 records
    // means 450,971,565,870 draws, far past 32 bits, hence the 64-bit factor. The state reached is
    // then used as the seed.
    source.Seed(StateAfter(77, std::uint64_t{4294967294} * 105));
    // The pool has to be built before the sequence: both draw from the same source, and the
    // program takes the draws of a record in this order. The four 25s are the composition of a run
    // without composition options.
    const TPool pool = BuildPool({25, 25, 25, 25}, false, source);
    const std::string letters = BuildSequence(pool, 5, source, [] {});
    EXPECT_EQ(Output({"-s", "77", "-l", "5", "-n", "1", "--first-record", "4294967295"}),
              ">4294967295\r\n" + letters + "\r\n\r\n");
}

TEST(CliPipeline, RefusedValues) {
    const std::string kRefusedPrefix = "holds a blank, a control character, > or a byte outside ASCII";
    // Each message names the option in the form in which it was given, `-w` or `--width`. Control
    // characters are expected escaped, as \t, \x7f or, for NEL, \xc2\x85, while U+2028 and the
    // lone Latin-1 byte come through as they are. The numeric cases sit at or beyond the ends of
    // their ranges: 0 and 65 for 1..64, and 4294967295 with two records, whose last would be
    // 4294967296.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--prefix", "a b"}, "--prefix: 'a b' " + kRefusedPrefix},
        {{"--prefix", "a\tb"}, "--prefix: 'a\\tb' " + kRefusedPrefix},
        {{"--prefix", "a\nb"}, "--prefix: 'a\\nb' " + kRefusedPrefix},
        {{"--prefix", "a\r"}, "--prefix: 'a\\r' " + kRefusedPrefix},
        {{"--prefix=>x"}, "--prefix: '>x' " + kRefusedPrefix},
        {{"--prefix", "a\x7f"}, "--prefix: 'a\\x7f' " + kRefusedPrefix},
        // NEL and U+2028 split a header for readers that take them as line ends; Latin-1 is not
        // 7-bit ASCII either.
        {{"--prefix", "r\xc2\x85x"}, "--prefix: 'r\\xc2\\x85x' " + kRefusedPrefix},
        {{"--prefix", "r\xe2\x80\xa8x"}, "--prefix: 'r\xe2\x80\xa8x' " + kRefusedPrefix},
        {{"--prefix", "caf\xe9"}, "--prefix: 'caf\xe9' " + kRefusedPrefix},
        {{"-w", "-1"}, "-w: '-1' is not a number 0..4294967295"},
        {{"--width", "x"}, "--width: 'x' is not a number 0..4294967295"},
        {{"--first-record", "0"}, "--first-record: '0' is not a number 1..4294967295"},
        {{"--first-record", "4294967296"}, "--first-record: '4294967296' is not a number 1..4294967295"},
        {{"--first-record", "4294967295", "-n", "2"},
         "--first-record: the last record, 4294967296, would be past "
         "4294967295"},
        {{"-n", "-5"}, "-n: '-5' is not a number 0..4294967295"},
        {{"-n", "99999999999"}, "-n: '99999999999' is not a number 0..4294967295"},
        {{"-n", "1.5"}, "-n: '1.5' is not a number 0..4294967295"},
        {{"-j", "0"}, "-j: '0' is not a number 1..64"},
        {{"--threads", "65"}, "--threads: '65' is not a number 1..64"},
        {{"-j", "two"}, "-j: 'two' is not a number 1..64"},
    };
    for (const auto& [args, message] : cases) {
        TTempFolder folder;
        const TChildResult result = RunChild(CliPath(), With(args, {"-o", "x.txt"}), folder.Path());
        EXPECT_EQ(result.ExitStatus, 2) << message;
        EXPECT_EQ(result.Err, "quilem-cli: " + message + "\n");
        // The values must be refused before the output file is created, so that a mistyped option
        // can't leave an empty file or replace an old one.
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x.txt")) << message;
    }
}

// `record` is the first record of the run that uses draws again. With d draws a record that is
// 2^32 / d rounded down, plus 1, or the first record of the run if that is later. For 250 draws,
// 4294967296 / 250 is 17179869.18, so reuse begins in record 17179870.
std::string ReusedWarning(const std::string& record) {
    return "quilem-cli: warning: the random source repeats its draws after 4294967296: records from " + record +
           " on are made from draws that earlier records already used, and correlated with them\n";
}

// `period` is 2^32 divided by the greatest common divisor of 2^32 and the draws of a record, and
// `repeats` is `record` minus `period`. With 384 draws the divisor is 128, so the period is
// 33554432 and record 33554433 equals record 1. With an odd number of draws the period is 2^32,
// more than the largest record number, so this warning can't appear.
std::string RepeatWarning(const std::string& record, const std::string& repeats, const std::string& period) {
    return "quilem-cli: warning: records from " + record + " on repeat earlier ones: record " + record +
           " equals record " + repeats + ", and each later one the record " + period + " before it\n";
}

class CliPeriod : public testing::TestWithParam<TCommandCase> {};

// The reader takes a few bytes, so a long run ends early; the warnings come before the records.
TEST_P(CliPeriod, WarnsOfReusedDrawsAndOfRepeatedRecords) {
    TTempFolder folder;
    // Doesn't go through Output, whose `-q` would silence the warnings under test. OutKeep is what
    // makes runs of up to 4294967295 records affordable; each case still expects exit status 0, so
    // a reader that stops early does not count as a failure.
    const TChildResult result = RunChild(CliPath(), With(GetParam().Args, {"-s", "1", "-o", "-"}), folder.Path(),
                                         {.Out = smPipe, .Err = smPipe, .OutKeep = 10});
    EXPECT_EQ(result.ExitStatus, GetParam().Exit);
    EXPECT_EQ(result.Err, GetParam().Err);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CliPeriod, testing::Values(
    // 250 draws a record, 2 * 125: records repeat every 2^31.
    TCommandCase{"l150_before_reuse", {"-l", "150", "-n", "1", "--first-record", "17179869"}, "", 0},
    TCommandCase{"l150_reuse", {"-l", "150", "-n", "1", "--first-record", "17179870"}, ReusedWarning("17179870"), 0},
    TCommandCase{"l150_repeat", {"-l", "150", "-n", "1", "--first-record", "2147483649"},
                 ReusedWarning("2147483649") + RepeatWarning("2147483649", "1", "2147483648"), 0},
    // 384 draws, 2^7 * 3: every 2^25.
    TCommandCase{"l284_reuse", {"-l", "284", "-n", "2", "--first-record", "11184810"}, ReusedWarning("11184811"), 0},
    TCommandCase{"l284_repeat", {"-l", "284", "-n", "1", "--first-record", "33554433"},
                 ReusedWarning("33554433") + RepeatWarning("33554433", "1", "33554432"), 0},
    // 101 draws, odd: never a repeat.
    TCommandCase{"l1_before_reuse", {"-l", "1", "-n", "42524428"}, "", 0},
    TCommandCase{"l1_largest_count", {"-l", "1", "-n", "4294967295"}, ReusedWarning("42524429"), 0},
    // 2^26 draws: 64 records use the period up, and the 65th is the first again.
    TCommandCase{"l67108764_n64", {"-l", "67108764", "-n", "64"}, "", 0},
    TCommandCase{"l67108764_n65", {"-l", "67108764", "-n", "65"}, ReusedWarning("65") + RepeatWarning("65", "1", "64"), 0},
    TCommandCase{"l67108764_slice", {"-l", "67108764", "-n", "2", "--first-record", "64"},
                 ReusedWarning("65") + RepeatWarning("65", "1", "64"), 0},
    TCommandCase{"l67108764_quiet", {"-q", "-l", "67108764", "-n", "65"}, "", 0},
    // 100000100 draws, 2^2 * 25000025: every 2^30.
    TCommandCase{"l100000000_n42", {"-l", "100000000", "-n", "42"}, "", 0},
    TCommandCase{"l100000000_n43", {"-l", "100000000", "-n", "43"}, ReusedWarning("43"), 0},
    TCommandCase{"l100000000_repeat", {"-l", "100000000", "-n", "1", "--first-record", "1073741825"},
                 ReusedWarning("1073741825") + RepeatWarning("1073741825", "1", "1073741824"), 0}),
    TCaseName());
// clang-format on

// What the warnings say is what the records hold: the record named as a repeat has the letters
// of the one it repeats, and the first record made of reused draws has not.
TEST(CliPipeline, RepeatedRecordHasTheLettersOfTheOneItRepeats) {
    // Generates just the one record by jumping to it. `at(0)` throws if no record was parsed,
    // which fails the test instead of reading past the end.
    const auto letters = [](const std::string& length, const std::string& record) {
        return LettersOf(Output({"-s", "5", "-l", length, "-n", "1", "--first-record", record})).at(0);
    };
    // The 2147483648 records in between take 250 draws each, exactly 125 full periods of 2^32, so
    // the source is back where it started.
    EXPECT_EQ(letters("150", "2147483649"), letters("150", "1"));
    EXPECT_EQ(letters("150", "2147483650"), letters("150", "2"));
    EXPECT_EQ(letters("284", "33554433"), letters("284", "1"));
    // Reused draws alone do not make an equal record. This one starts at draw 4294967250, takes
    // the last 46 draws of the period and then the first 204 again, so it is out of step with
    // record 1.
    EXPECT_NE(letters("150", "17179870"), letters("150", "1"));
    // These records have one letter each and could agree by chance; the fixed seed keeps the
    // outcome the same on every run.
    EXPECT_NE(letters("1", "42524429"), letters("1", "1"));
}

// Returns the full path of the first match in the order of PATH, or an empty string if there is
// none, which the callers turn into a failure that names the setup script.
std::string FindProgram(const std::string& name) {
    // getenv returns null for an unset variable, and a string can't be built from null, so the
    // usual folders stand in.
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(path, folder, ':');)
        if (std::filesystem::exists(folder + "/" + name))
            return folder + "/" + name;
    return "";
}

// samtools indexes the --fasta output, and a region that it fetches holds the same letters as
// the default output.
TEST(CliPipeline, SamtoolsReadsTheFasta) {
    const std::string samtools = FindProgram("samtools");
    ASSERT_NE(samtools, "") << "samtools is missing: run scripts/setup";
    TTempFolder folder;
    // Both files come from the same seed, so record 3 of one has to hold the letters of record 3
    // of the other.
    const std::vector<std::string> values{"-q", "-s", "31", "-l", "1000", "-n", "5"};
    ASSERT_EQ(RunChild(CliPath(), With(values, {"-o", "plain.txt"}), folder.Path()).ExitStatus, 0);
    // `--lower` keeps the letters in the case of the default output, so the two can be compared
    // without conversion.
    ASSERT_EQ(RunChild(CliPath(), With(values, {"--fasta", "--lower", "--prefix", "seq", "-o", "x.fa"}), folder.Path())
                  .ExitStatus,
              0);
    const TChildResult index = RunChild(samtools, {"faidx", "x.fa"}, folder.Path());
    ASSERT_EQ(index.ExitStatus, 0) << index.Err;
    const std::string fai = ReadFile(folder.Path() / "x.fa.fai");
    // The index columns are name, length, offset of the first letter, letters per line and bytes
    // per line. The offset is the 6 bytes of ">seq1\n", and 61 is 60 letters and a single LF; CR
    // LF line ends would give 62.
    EXPECT_EQ(fai.substr(0, fai.find('\n')), "seq1\t1000\t6\t60\t61");
    EXPECT_EQ(std::count(fai.begin(), fai.end(), '\n'), 5);

    const TChildResult region = RunChild(samtools, {"faidx", "x.fa", "seq3:101-250"}, folder.Path());
    ASSERT_EQ(region.ExitStatus, 0) << region.Err;
    std::string fetched;
    std::istringstream lines(region.Out);
    // samtools wraps what it fetches, so the header is dropped and the remaining lines are joined
    // before the comparison.
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with(">"))
            fetched += line;
    EXPECT_EQ(region.Out.substr(0, region.Out.find('\n')), ">seq3:101-250");
    // Regions count from 1 and include both ends, so 101-250 is 150 letters from offset 100, and
    // seq3 is element 2.
    EXPECT_EQ(fetched, LettersOf(ReadFile(folder.Path() / "plain.txt")).at(2).substr(100, 150));
}

} // namespace

// seqkit counts the G and C of 10,000,000 letters written with --gc 60 and finds 60 % within a
// thousandth of it.
TEST(CliPipeline, SeqkitFindsTheGcContentAsked) {
    const std::string seqkit = FindProgram("seqkit");
    ASSERT_NE(seqkit, "") << "seqkit is missing: run scripts/setup";
    TTempFolder folder;
    ASSERT_EQ(RunChild(CliPath(), {"-q", "-s", "7", "--gc", "60", "-l", "10000000", "--fasta", "-o", "gc60.fa"},
                       folder.Path())
                  .ExitStatus,
              0);
    // Asks for a table with the name, the length and the number of G and C letters. The last is a
    // count, not a percentage, which is why it is divided by the length below.
    const TChildResult counted = RunChild(seqkit, {"fx2tab", "-n", "-l", "-C", "GC", "gc60.fa"}, folder.Path());
    ASSERT_EQ(counted.ExitStatus, 0) << counted.Err;
    std::istringstream columns(counted.Out);
    std::string name;
    double letters = 0;
    double gc = 0;
    // Fails with seqkit's output shown if a column is missing or isn't a number, so the zeros
    // above are never compared.
    ASSERT_TRUE(columns >> name >> letters >> gc) << counted.Out;
    EXPECT_EQ(letters, 10000000);
    // The tolerance is relative to the 0.6: it allows 0.5994 to 0.6006, or 6,000 letters either
    // way in 10,000,000. The seed is fixed, so the share does not vary between runs.
    EXPECT_NEAR(gc / letters, 0.6, 0.6 * 0.001) << counted.Out;
}
