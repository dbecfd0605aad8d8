// The parts of quilem-cli one by one: the full stop rule, the seed, how an option was written,
// the progress display, the file system with "-" and the host.

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "cli/options/cli_options.h"
#include "cli/output/stdout_file_system.h"
#include "cli/run/cli_host.h"
#include "cli/run/cli_seed.h"
#include "cli/terminal/messages.h"
#include "cli/terminal/progress_display.h"
#include "engine/output/output_file.h"
#include "fields/errors.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"
#include "tests/support/record_support.h"

namespace {

TEST(CliSeed, DecimalDigitsOnly) {
    EXPECT_EQ(ParseSeedText("0"), 0u);
    EXPECT_EQ(ParseSeedText("49530250"), 49530250u);
    // The largest value that 32 bits hold is taken; the list below has the next one up,
    // 4294967296, which must be refused rather than wrap round to 0. The twenty nines in it are
    // past 64 bits too, so a check made only after adding up in a wider integer would not be
    // enough.
    EXPECT_EQ(ParseSeedText("4294967295"), 4294967295u);
    EXPECT_EQ(ParseSeedText("007"), 7u);
    for (const char* bad :
         {"", " 1", "1 ", "+1", "-1", "-0", "0x10", "$10", "4294967296", "99999999999999999999", "1e3", "1.0", "abc"})
        EXPECT_EQ(ParseSeedText(bad), std::nullopt) << bad;
}

// Asks for one option in both its forms, the letter and the long name. The answer is the form
// without its value, or an empty string when the option is not among the arguments.
std::string Spelling(std::vector<std::string> args) {
    return OptionSpelling(args, 'l', "length");
}

TEST(CliOptionSpelling, AsTheUserWroteIt) {
    EXPECT_EQ(Spelling({"-o", "x", "-l", "5"}), "-l");
    EXPECT_EQ(Spelling({"-l5"}), "-l");
    EXPECT_EQ(Spelling({"--length", "5"}), "--length");
    EXPECT_EQ(Spelling({"--length=5"}), "--length");
    // -q takes no value, so the letter after it in the same argument is an option of its own, and
    // its value is the next argument.
    EXPECT_EQ(Spelling({"-ql", "5"}), "-l");
    EXPECT_EQ(Spelling({"-q", "--rna", "--length=-1"}), "--length");
    EXPECT_EQ(Spelling({"-o", "x"}), "");
}

// The place on the line decides, not the form: a long form after a short one wins, and so does a
// short one after a long one.
TEST(CliOptionSpelling, TheLastOccurrenceCounts) {
    EXPECT_EQ(Spelling({"-l", "5", "--length", "6"}), "--length");
    EXPECT_EQ(Spelling({"--length", "5", "-l6"}), "-l");
}

TEST(CliOptionSpelling, ValuesAreNotOptions) {
    // The next argument is a value whatever it looks like.
    EXPECT_EQ(Spelling({"-o", "-l", "--length", "3"}), "--length");
    // Here "-l" is the value of --length, so it does not count as a later occurrence. The next
    // line is the same with the forms swapped.
    EXPECT_EQ(Spelling({"--length", "-l"}), "--length");
    EXPECT_EQ(Spelling({"-l", "--length"}), "-l");
    EXPECT_EQ(Spelling({"--output", "--length", "-l", "1"}), "-l");
    // Both spellings are on the line, but -a takes the first as its value and -n the second, which
    // leaves no occurrence at all.
    EXPECT_EQ(Spelling({"-a", "-l", "-n", "--length"}), "");
    EXPECT_EQ(Spelling({"-ol", "-l", "7"}), "-l"); // -o takes "l" as its value
    EXPECT_EQ(Spelling({"--", "-l", "5"}), "");
}

TEST(CliOptionSpelling, ShortOnlyOptions) {
    // An empty long name stands for an option that has a letter only. The letter is found on its
    // own and behind -q in one argument, and a letter that is not there gives the empty string.
    const std::vector<std::string> args{"-a", "1", "-qc", "2"};
    EXPECT_EQ(OptionSpelling(args, 'a', ""), "-a");
    EXPECT_EQ(OptionSpelling(args, 'c', ""), "-c");
    EXPECT_EQ(OptionSpelling(args, 'g', ""), "");
}

// Puts the four shares in the order a, c, g, t, so that one comparison covers them all. The
// expected arrays in the tests and in kResolveCases are in this order.
std::array<int, 4> Percents(const TComposition& composition) {
    return {composition.a, composition.c, composition.g, composition.t};
}

TEST(CliParse, Defaults) {
    const TCliParse parse = ReadCommandLine({});
    ASSERT_EQ(parse.Action, acRun);
    EXPECT_EQ(Percents(parse.Options.Composition), (std::array{25, 25, 25, 25}));
    EXPECT_EQ(parse.Options.Length, 100u);
    EXPECT_EQ(parse.Options.Count, 1u);
    EXPECT_FALSE(parse.Options.Rna);
    EXPECT_FALSE(parse.Options.Quiet);
    // No seed is kept apart from a seed of 0, which ParseSeedText takes as a value like any other.
    EXPECT_EQ(parse.Options.Seed, std::nullopt);
    EXPECT_EQ(parse.Options.Output, "-");
    EXPECT_EQ(parse.Options.CompositionNote, "");
}

// Every value is read into its number in the fields' syntax; the percentages become the
// composition's.
TEST(CliParse, ValuesAreReadInTheFieldsSyntax) {
    // The four shares are written in four ways: 42 after a space, 0x1F for 31, +7, and $14 for 20.
    // They add up to exactly 100, so nothing is left to share out. The zero before 65000 does not
    // make it octal. The seed is in plain digits, since ParseSeedText refuses the other forms.
    const std::vector<std::string> args{"-o",  "-",  "-a",  " 42", "-c",     "0x1F",  "-g", "+7", "-t",
                                        "$14", "-l", "007", "-n",  "065000", "--rna", "-q", "-s", "5"};
    const TCliParse parse = ReadCommandLine(args);
    ASSERT_EQ(parse.Action, acRun) << (parse.Errors.empty() ? "" : parse.Errors[0].Line);
    EXPECT_EQ(Percents(parse.Options.Composition), (std::array{42, 31, 7, 20}));
    EXPECT_EQ(parse.Options.Length, 7u);
    EXPECT_EQ(parse.Options.Count, 65000u);
    EXPECT_TRUE(parse.Options.Rna);
    EXPECT_TRUE(parse.Options.Quiet);
    EXPECT_EQ(parse.Options.Seed, 5u);
    EXPECT_EQ(parse.Options.Output, "-");
}

// For a case that ends in an error, Percents is left empty and is not compared.
struct TResolveCase {
    const char* Name;
    std::vector<std::string> Args;
    std::array<int, 4> Percents; // after the resolve step
    std::string Error;           // how its one error starts, empty for none
};

class CliResolve : public testing::TestWithParam<TResolveCase> {};

// The parse reads no file and shares nothing out: the composition is the resolve step's, once.
TEST_P(CliResolve, WorksOutTheCompositionAfterTheParse) {
    const TResolveCase& c = GetParam();
    TCliParse parse = ParseCommandLine(c.Args);
    ASSERT_EQ(parse.Action, acRun) << (parse.Errors.empty() ? "" : parse.Errors[0].Line);
    // Still the defaults, even for arguments that name a share, such as -a 40: a parse that worked
    // out the composition itself would fail here.
    EXPECT_EQ(Percents(parse.Options.Composition), (std::array{25, 25, 25, 25}));
    const TResolution resolution = ResolveOptions(parse.Options);
    const std::vector<TOptionError>& errors = resolution.Errors;
    if (c.Error.empty()) {
        // The message after << is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front().Line;
        EXPECT_EQ(Percents(resolution.Resolved.Composition), c.Percents);
    } else {
        // An assertion, not an expectation, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].Line.starts_with(c.Error)) << errors[0].Line;
    }
}

// With --gc 61, c and g share 61 as 31 and 30, and a and t share the other 39 as 20 and 19: the
// odd one goes to c and to a. With -a 40, the remaining 60 is split into three times 20. The file
// that does not exist passes the parse and is refused only by the resolve step.
const TResolveCase kResolveCases[] = {
    {"gc_shares", {"--gc", "61"}, {20, 31, 30, 19}, ""},
    {"named_letters_share_the_rest", {"-a", "40"}, {40, 20, 20, 20}, ""},
    {"sum_refused", {"-a", "60", "-g", "50"}, {}, "a=60 g=50 add up to 110, more than 100"},
    {"like_file_read_here", {"--like", "/nonexistent/in.fa"}, {}, "--like: "},
};

INSTANTIATE_TEST_SUITE_P(Table, CliResolve, testing::ValuesIn(kResolveCases), TCaseName());

struct TResolveRefusalsCase {
    const char* Name;
    std::vector<std::string> Args;
    std::vector<std::string> Errors; // how each error starts, in order
};

class CliResolveRefusals : public testing::TestWithParam<TResolveRefusalsCase> {};

// Every file that cannot be read and every composition that cannot be made is told at once, not
// the first of them alone: one command shows all that is wrong with it.
TEST_P(CliResolveRefusals, TellsEveryRefusal) {
    const TResolveRefusalsCase& c = GetParam();
    TCliParse parse = ParseCommandLine(c.Args);
    ASSERT_EQ(parse.Action, acRun) << (parse.Errors.empty() ? "" : parse.Errors[0].Line);
    const std::vector<TOptionError> errors = ResolveOptions(parse.Options).Errors;
    // The counts must match before the loop, which uses one index for both lists. A refusal too
    // many fails here as well as one too few.
    ASSERT_EQ(errors.size(), c.Errors.size()) << testing::PrintToString(errors);
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_TRUE(errors[i].Line.starts_with(c.Errors[i])) << errors[i].Line;
}

// The second case adds --order 2 to the first and still expects two errors: a chain that cannot be
// made because its file was not read is no third one. The last two cases show that a file that
// fails does not hide a sum that is too high.
const TResolveRefusalsCase kResolveRefusalsCases[] = {
    {"shape_and_like", {"--shape", "/nonexistent/g.fai", "--like", "/nonexistent/in.fa"}, {"--shape: ", "--like: "}},
    {"shape_and_chain_order",
     {"--shape", "/nonexistent/g.fai", "--like", "/nonexistent/in.fa", "--order", "2"},
     {"--shape: ", "--like: "}},
    {"shape_and_sum",
     {"--shape", "/nonexistent/g.fai", "-a", "60", "-g", "50"},
     {"--shape: ", "a=60 g=50 add up to 110, more than 100"}},
    {"chain_and_sum", {"--chain", "/nonexistent/c.txt", "-a", "60", "-g", "50"}, {"--chain: ", "a=60 g=50 add up"}},
};

INSTANTIATE_TEST_SUITE_P(Table, CliResolveRefusals, testing::ValuesIn(kResolveRefusalsCases), TCaseName());

// A steady clock that the test moves.
TProgressDisplay::TClock::time_point gNow{};
// Given to the displays in place of the real clock. The time behind it is shared by the tests and
// is not set back between them, so a test may rely only on how far it moves the time itself.
TProgressDisplay::TClock::time_point FakeNow() {
    return gNow;
}

// The arguments are records made and wanted, letters made and wanted, and seconds gone. In the
// second line, 250M of 400M is 62.5%, cut to 62; 250M in 0.5 s is 500M a second; the other 150M
// need 0.3 s, rounded up to 0:01. With no time gone there is no speed to show, and with nothing
// wanted the share is 100%, not a division by zero.
TEST(CliProgress, FormatsTheLine) {
    EXPECT_EQ(TProgressDisplay::FormatLine(0, 2, 0, 10, 0.0), "0 of 2 records, 0%");
    EXPECT_EQ(TProgressDisplay::FormatLine(1, 4, 250000000, 400000000, 0.5),
              "1 of 4 records, 62%, 500M letters/s, 0:01 left");
    EXPECT_EQ(TProgressDisplay::FormatLine(3, 10, 3000, 10000, 2.0),
              "3 of 10 records, 30%, 1.50k letters/s, 0:05 left");
    // The letters left, at 12,345,678 a second, take a little over 526,499 seconds. Rounded up to
    // 526,500, that is 146 hours and 15 minutes.
    EXPECT_EQ(TProgressDisplay::FormatLine(0, 65000, 12345678, 6500000000000, 1.0),
              "0 of 65000 records, 0%, 12.3M letters/s, 146:15:00 left");
    EXPECT_EQ(TProgressDisplay::FormatLine(0, 0, 0, 0, 1.0), "0 of 0 records, 100%");
}

// The line shows the numbers of the run's last report: no count of calls, no length read from
// the fields.
TEST(CliProgress, ShowsWhatTheRunReports) {
    std::ostringstream out;
    TProgressDisplay progress(out, 0, FakeNow);
    progress.Progress({1, 2, 10, 20}); // before the run has begun: nothing
    progress.Start();
    // The first report after Start is drawn at once, without waiting for the clock to move.
    progress.Progress({0, 4, 0, 400000000});
    EXPECT_EQ(out.str(), "\rquilem-cli: 0 of 4 records, 0%\x1b[K");
    // Half a second on, the line is redrawn at the next reading of the clock, with the report
    // of that moment: a record and a half made.
    gNow += std::chrono::milliseconds(500);
    // One call fewer than kClockEvery, so none of these reads the clock, though half a second has
    // passed. The call after the loop does, and its 250M, not the 200M given here, is what the
    // line shows.
    for (std::uint32_t i = 1; i < TProgressDisplay::kClockEvery; ++i)
        progress.Progress({1, 4, 200000000, 400000000});
    progress.Progress({1, 4, 250000000, 400000000});
    EXPECT_TRUE(out.str().ends_with("\rquilem-cli: 1 of 4 records, 62%, 500M letters/s, 0:01 left\x1b[K")) << out.str();
    // The first line and the one after the loop: the calls inside the loop drew nothing.
    EXPECT_EQ(progress.Draws(), 2u);
    progress.Finish();
    const std::string after = out.str();
    // Finish takes the line off the screen: back to the first column, then erase to the end of the
    // line.
    EXPECT_TRUE(after.ends_with("\r\x1b[K"));
    progress.Progress({4, 4, 400000000, 400000000}); // after the run: nothing
    progress.Clear();
    EXPECT_EQ(out.str(), after);
}

TEST(CliProgress, RedrawnAtMostTenTimesASecond) {
    std::ostringstream out;
    TProgressDisplay progress(out, 0, FakeNow);
    progress.Start();
    // 100000 reports over 2 seconds.
    for (std::uint64_t i = 0; i < 100000; ++i) {
        // The reports are 20 microseconds apart, so 100,000 of them make the 2 seconds. Ten draws
        // a second give about 20; the bounds leave one either way, because the first report is
        // drawn at once and the clock is read only once in kClockEvery calls.
        progress.Progress({0, 1, i * 1000, 100000000});
        gNow += std::chrono::microseconds(20);
    }
    EXPECT_GE(progress.Draws(), 19u);
    EXPECT_LE(progress.Draws(), 21u);
}

TEST(CliProgress, ClearedBeforeAMessage) {
    std::ostringstream out;
    TProgressDisplay progress(out, 0, FakeNow);
    // The messages are given the display so that they can clear its line before they write. Both
    // write to one stream here, which lets the test see the order.
    TCliMessages messages(out, false, &progress);
    messages.Note("before");
    progress.Start();
    progress.Progress({0, 1, 0, 10});
    messages.Error("trouble");
    // Nothing is cleared before the first message, since no line was drawn yet. The error comes
    // after the erase sequence, so it does not run on from the progress line.
    EXPECT_EQ(out.str(), "quilem-cli: before\n\rquilem-cli: 0 of 1 records, 0%\x1b[K\r\x1b[Kquilem-cli: trouble\n");
}

TEST(CliMessages, QuietKeepsErrorsOnly) {
    std::ostringstream out;
    TCliMessages messages(out, true);
    messages.Note("seed 1");
    messages.Error("I/O error 112.");
    EXPECT_EQ(out.str(), "quilem-cli: I/O error 112.\n");
}

TEST(CliMessages, ControlCharactersOfTheUsersTextsAreEscaped) {
    std::ostringstream out;
    TCliMessages messages(out, false);
    using namespace std::string_literals;
    // The s suffix keeps the whole text: as a plain C string it would end at the \0 in the middle.
    // The only real line end in the result is the one that closes the message.
    messages.Error("-s: '1\x1b[2J\r\n\t\0\x7f' is not a decimal number"s);
    EXPECT_EQ(out.str(), "quilem-cli: -s: '1\\x1b[2J\\r\\n\\t\\0\\x7f' is not a decimal number\n");
    // The literals that follow are cut into pieces because a hex escape takes every hex digit
    // after it: without the cut, the 2 after \x9b would be read as part of the escape.
    EXPECT_EQ(EscapeControls("caf\xc3\xa9 ok"), "caf\xc3\xa9 ok") << "bytes of UTF-8 text stay";
    // C1 controls in UTF-8 (CSI, NEL) act on terminals too; the other U+00xx letters stay.
    EXPECT_EQ(EscapeControls("a\xc2\x9b"
                             "2Jb\xc2\x85"
                             "c\xc2\xa0\xc2"),
              "a\\xc2\\x9b2Jb\\xc2\\x85c\xc2\xa0\xc2");
}

TEST(CliSeedFromTheClock, ClockMixedWithEntropy) {
    const auto clock = [] { return TTimeOfDay{1, 2, 3, 4}; };
    // 01:02:03.004 as milliseconds since midnight: 3,723 seconds and 4 milliseconds, 3,723,004.
    const std::uint32_t milliseconds = ((1 * 60 + 2) * 60 + 3) * 1000 + 4;
    EXPECT_EQ(ClockAndEntropySeed(clock,
                                  [](std::uint32_t& value) {
                                      // Exclusive or with 3,723,004, which is 0x0038CEFC, gives
                                      // 0xA59DCEFC: these bits change the upper half and leave the
                                      // clock's lower half as it is.
                                      value = 0xA5A50000u;
                                      return true;
                                  }),
              milliseconds ^ 0xA5A50000u);
    EXPECT_EQ(ClockAndEntropySeed(clock, [](std::uint32_t&) { return false; }), milliseconds)
        << "the clock alone when the system has no entropy to give";
}

// Another program may have made the standard output non-blocking; a slow reader then makes a
// write say EAGAIN, and the records wait for it instead of failing.
TEST(CliFileSystem, NonBlockingOutputWaitsForItsReader) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Only the writing end is made non-blocking; the reader below still waits in read for more
    // bytes.
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    std::string received;
    // The reader has to run beside the writer: the million letters do not fit in a pipe of the
    // usual size, so without it the write would wait for ever.
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n = 0;
        // Read gives 0 once every descriptor of the writing end is closed, and that is what ends
        // the thread.
        while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            // The pause keeps the reader slower than the writer, so that the pipe fills and the
            // writer does meet EAGAIN.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    {
        // The block ends the file system, and any duplicate it holds, before the writing end is
        // closed. A duplicate left open would keep the reader in read and the join would not
        // return.
        TCliFileSystem fileSystem(SystemFileSystem(), ends[1]);
        TOutputFile output(fileSystem);
        output.Bind("-");
        output.Open();
        WriteRecord(output, 1, std::string(1000000, 'a'));
        output.Close();
    }
    ::close(ends[1]);
    // The join comes before the comparison, since the thread appends to received until it ends.
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received, ">1\r\n" + std::string(1000000, 'a') + "\r\n\r\n");
}

TEST(CliFileSystem, DashIsTheStandardOutputUnemptied) {
    TTempFolder folder;
    const auto path = folder.Path() / "out";
    WriteFile(path, "kept");
    // Opened to append and without O_TRUNC, so the earlier bytes can be lost only if the file
    // system empties the output itself.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    TCliFileSystem fileSystem(SystemFileSystem(), fd);
    TOutputFile output(fileSystem);
    output.Bind("-");
    output.Open();
    WriteRecord(output, 1, "acgt");
    output.Close();
    // The duplicate was released, the descriptor handed in was not.
    EXPECT_EQ(::write(fd, "!", 1), 1);
    ::close(fd);
    // The three parts in order: the bytes from before, the record, and the mark written through
    // the test's own descriptor after the close.
    EXPECT_EQ(ReadFile(path), "kept>1\r\nacgt\r\n\r\n!");
    EXPECT_FALSE(fileSystem.ReaderGone());
}

TEST(CliFileSystem, OtherNamesAreFiles) {
    TTempFolder folder;
    TCliFileSystem fileSystem;
    TOutputFile output(fileSystem);
    output.Bind((folder.Path() / "x.txt").string());
    output.Open();
    // A record without letters still has its header, an empty line of letters and the empty line
    // that ends it.
    WriteRecord(output, 7, "");
    output.Close();
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), ">7\r\n\r\n\r\n");
}

// Gives each test a pipe whose reading end is already closed, so that the first write that reaches
// it fails with EPIPE.
class CliWithClosedPipe : public testing::Test {
protected:
    void SetUp() override {
        // By default SIGPIPE would end the whole test program at that write. Ignored, it leaves
        // the write to return an error that the code under test can handle.
        previous_ = std::signal(SIGPIPE, SIG_IGN);
        ASSERT_EQ(::pipe(pipe_), 0);
        ::close(pipe_[0]);
    }
    void TearDown() override {
        ::close(pipe_[1]);
        // The signal's handling belongs to the whole process, so it is put back for the tests that
        // run after this one.
        std::signal(SIGPIPE, previous_);
    }
    int pipe_[2] = {-1, -1};
    void (*previous_)(int) = nullptr;
};

TEST_F(CliWithClosedPipe, FileSystemNotesTheReaderGone) {
    TCliFileSystem fileSystem(SystemFileSystem(), pipe_[1]);
    TOutputFile output(fileSystem);
    output.Bind("-");
    output.Open();
    WriteRecord(output, 1, "acgt");
    // The short record is still in the output's buffer, so nothing has been written to the pipe.
    // The close writes it out and meets the error.
    EXPECT_FALSE(fileSystem.ReaderGone());
    EXPECT_THROW(output.Close(), EInOutError);
    EXPECT_TRUE(fileSystem.ReaderGone());
}

TEST_F(CliWithClosedPipe, HostEndsTheRunAtItsNextCall) {
    TCliFileSystem fileSystem(SystemFileSystem(), pipe_[1]);
    std::ostringstream err;
    TCliMessages messages(err, false);
    TCliHost host("-", messages, nullptr, fileSystem);
    // Before any write has failed, the call returns as usual; the same call throws once the file
    // system has noted that the reader is gone.
    host.ServiceEvents();
    TOutputFile output(fileSystem);
    output.Bind("-");
    output.Open();
    WriteRecord(output, 1, "acgt");
    EXPECT_THROW(output.Close(), EInOutError);
    EXPECT_THROW(host.ServiceEvents(), EOutputClosed);
    // A reader that left is no trouble to tell the user of: the run ends by the exception alone.
    EXPECT_EQ(err.str(), "");
}

// The host tells the run's messages and holds no field: the batch run takes its values as given.
TEST(CliHost, TellsTheMessagesAndHoldsNoField) {
    std::ostringstream err;
    TCliMessages messages(err, false);
    TCliFileSystem fileSystem;
    TCliHost host("x.txt", messages, nullptr, fileSystem);
    EXPECT_EQ(host.FieldText(pfPercentC), "");
    EXPECT_FALSE(host.RnaChecked());
    host.PlainMessage("Sum of per cent values is higher than 100%");
    // The text is dropped, as the empty answer on the next line shows.
    host.SetFieldText(pfPercentA, "30");
    EXPECT_EQ(host.FieldText(pfPercentA), "");
    EXPECT_EQ(host.OutputFileName(), "x.txt");
    host.SetStatus("Computing... Please wait");
    host.RunStarted();
    host.ServiceEvents();
    host.RunEnded(reCompleted);
    host.SetStatus("Ready");
    host.PlainMessage("End.");
    host.ServiceEvents();
    // Of all the calls above only the first message is written. The status texts are not shown,
    // and "End." is left out because it comes after RunEnded(reCompleted).
    EXPECT_EQ(err.str(), "quilem-cli: Sum of per cent values is higher than 100%\n");
    EXPECT_FALSE(host.Refused());
}

// The host knows the closing message by the run's end, not by its text: a message before the
// end is the user's to read, whatever it says; after a refusal or a stop the box is an error.
struct TClosingCase {
    const char* Name;
    std::optional<TRunEnd> EndBefore;
    const char* Plain;
    const char* Box;
    const char* Err;
    bool Refused;
};

class CliHostClosing : public testing::TestWithParam<TClosingCase> {};

TEST_P(CliHostClosing, FollowsTheRunsEnd) {
    const TClosingCase& c = GetParam();
    std::ostringstream err;
    TCliMessages messages(err, false);
    TCliFileSystem fileSystem;
    TCliHost host("-", messages, nullptr, fileSystem);
    // The end is told first, because the host judges the texts that follow by it.
    if (c.EndBefore)
        host.RunEnded(*c.EndBefore);
    if (c.Plain != nullptr)
        host.PlainMessage(c.Plain);
    if (c.Box != nullptr)
        host.InformationBox(c.Box);
    EXPECT_EQ(err.str(), c.Err);
    EXPECT_EQ(host.Refused(), c.Refused);
}

// "End." and the box about the file are each tried with and without the run's end before them, so
// that only the end can make the difference. The box reads the same in both cases, but Refused is
// true only after reRefused; a stopped run is not a refused one.
const TClosingCase kClosingCases[] = {
    {"end_message_after_completion_is_left_out", reCompleted, "End.", nullptr, "", false},
    {"end_text_before_the_end_is_shown", std::nullopt, "End.", nullptr, "quilem-cli: End.\n", false},
    {"refusal_box_is_an_error", reRefused, nullptr, "Writing file not selected!",
     "quilem-cli: Writing file not selected!\n", true},
    {"stop_box_is_an_error", reStopped, nullptr, "Stopped: 2 of 3 sequences written.",
     "quilem-cli: Stopped: 2 of 3 sequences written.\n", false},
    {"box_before_the_end_refuses_nothing", std::nullopt, nullptr, "Writing file not selected!",
     "quilem-cli: Writing file not selected!\n", false},
};

INSTANTIATE_TEST_SUITE_P(Table, CliHostClosing, testing::ValuesIn(kClosingCases), TCaseName());

TEST(CliHost, InformationBoxIsAnErrorEvenWhenQuiet) {
    std::ostringstream err;
    TCliMessages messages(err, true);
    TCliFileSystem fileSystem;
    TCliHost host("-", messages, nullptr, fileSystem);
    // Dropped, since the messages are quiet, while the box after the refusal is still written. The
    // one line expected at the end shows both.
    host.PlainMessage("Sum of percent values is lower than 100%");
    host.RunEnded(reRefused);
    host.InformationBox("Writing file not selected!");
    EXPECT_TRUE(host.Refused());
    EXPECT_EQ(err.str(), "quilem-cli: Writing file not selected!\n");
}

} // namespace
