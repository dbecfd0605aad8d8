// The progress display of quilem-cli: seen when stderr is a terminal (a pseudo-terminal here),
// absent when it is a pipe or a file.

#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// The terminal sequence that erases from the cursor to the end of the line. Sent after a frame's
// text, it removes what a longer frame before it left behind.
const std::string kErase = "\x1b[K";
// The streams not named here keep the defaults of TChildStreams.
const TChildStreams kOnTerminal{.Err = smTerminal};

// The frames drawn: the texts between a carriage return and the erase sequence.
std::vector<std::string> Frames(const std::string& terminal) {
    std::vector<std::string> frames;
    // The text may hold neither a carriage return nor an escape, so one match cannot run across
    // two frames. The final clearing has no text between the two and is not taken for a frame.
    const std::regex frame("\r(quilem-cli: [^\r\x1b]*)\x1b\\[K");
    for (auto it = std::sregex_iterator(terminal.begin(), terminal.end(), frame); it != std::sregex_iterator(); ++it)
        frames.push_back((*it)[1]);
    return frames;
}

// The seed is given, so no seed message comes before the frame and the terminal's whole text can
// be compared.
TEST(CliTerminal, ShortRunShowsOneFrameAndClearsIt) {
    TTempFolder folder;
    const TChildResult result =
        RunChild(CliPath(), {"-s", "0", "-l", "5", "-n", "2", "-o", "x.txt"}, folder.Path(), kOnTerminal);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.ExitStatus, 0);
    // The first erase ends the frame; the carriage return and second erase then clear the line.
    EXPECT_EQ(result.Err, "\rquilem-cli: 0 of 2 records, 0%" + kErase + "\r" + kErase);
    EXPECT_EQ(ReadFile(folder.Path() / "x.txt"), ">1\r\nacaga\r\n\r\n>2\r\ntaagt\r\n\r\n");
}

// How often the line is redrawn is the progress display's own test, on a clock it is given;
// here the real program shows the line on a terminal, keeps to its form, and erases it.
TEST(CliTerminal, LongRunShowsTheLineAndErasesIt) {
    TTempFolder folder;
    // The records go to the null device, so the terminal receives nothing but the progress line.
    const TChildResult result = RunChild(CliPath(), {"-s", "1", "-l", "100000000", "-n", "3", "-o", "-"}, folder.Path(),
                                         {.Out = smNull, .Err = smTerminal});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.ExitStatus, 0);

    const std::vector<std::string> frames = Frames(result.Err);
    // Just the first frame is required, since a fast machine may finish before another is due.
    // Fatal, because front() needs an element.
    ASSERT_GE(frames.size(), 1u);
    EXPECT_EQ(frames.front(), "quilem-cli: 0 of 3 records, 0%");
    // Frames after the first also carry the speed and the time left.
    const std::regex later("quilem-cli: [0-9] of 3 records, [0-9]{1,3}%, [0-9.]+[kMG]? letters/s, [0-9:]+ left");
    unsigned long lastPercent = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_TRUE(std::regex_match(frames[i], later)) << frames[i];
        // The first comma and space stand just before the percentage, and stoul stops at the '%':
        // "1 of 3 records, 45%, ..." gives 45.
        const unsigned long percent = std::stoul(frames[i].substr(frames[i].find(", ") + 2));
        // Two frames in a row may show the same percentage, but it must not fall.
        EXPECT_GE(percent, lastPercent);
        lastPercent = percent;
    }
    // Cleared at the end, and nothing else written.
    EXPECT_TRUE(result.Err.ends_with("\r" + kErase));
    // With every frame taken out, the final clearing alone must remain; any stray message would
    // show up here.
    std::string rest = std::regex_replace(result.Err, std::regex("\rquilem-cli: [^\r\x1b]*\x1b\\[K"), "");
    EXPECT_EQ(rest, "\r" + kErase);
}

// Without -s the seed is reported, and without -n there is one record. The 30 and 30 given for c
// and g leave 40, shared equally as a=20 and t=20. Lines end in CR LF because the terminal adds
// the CR.
TEST(CliTerminal, MessagesComeBeforeTheProgress) {
    TTempFolder folder;
    const TChildResult result =
        RunChild(CliPath(), {"-c", "30", "-g", "30", "-l", "5", "-o", "x.txt"}, folder.Path(), kOnTerminal);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_TRUE(std::regex_match(result.Err, std::regex("quilem-cli: seed [0-9]+\r\n"
                                                        "quilem-cli: composition a=20 c=30 g=30 t=20\r\n"
                                                        "\rquilem-cli: 0 of 1 records, 0%\x1b\\[K\r\x1b\\[K")))
        << result.Err;
}

// The line is cleared before the message is written, so the message starts in the first column
// with no rest of the progress behind it.
TEST(CliTerminal, ProgressIsErasedBeforeAnError) {
    TTempFolder folder;
    const TChildResult result =
        RunChild(CliPath(), {"-s", "0", "-l", "1000000", "-o", "-"}, folder.Path(), {.Out = smFull, .Err = smTerminal});
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err, "\rquilem-cli: 0 of 1 records, 0%" + kErase + "\r" + kErase +
                              "quilem-cli: standard output: No space left on device (I/O error 112)\r\n");
}

TEST(CliTerminal, NarrowTerminalCutsTheLine) {
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), {"-s", "0", "-l", "5", "-n", "2", "-o", "x.txt"}, folder.Path(),
                                         {.Err = smTerminal, .Columns = 20});
    EXPECT_EQ(result.ExitStatus, 0);
    // The full line has 30 characters; at 20 columns 19 are kept. The last column stays free, so
    // the cursor does not wrap and the carriage return still leads back to the start of the same
    // line.
    EXPECT_EQ(result.Err, "\rquilem-cli: 0 of 2 " + kErase + "\r" + kErase);
}

TEST(CliTerminal, QuietShowsNoProgress) {
    TTempFolder folder;
    const TChildResult result =
        RunChild(CliPath(), {"-q", "-s", "0", "-l", "5", "-n", "2", "-o", "x.txt"}, folder.Path(), kOnTerminal);
    EXPECT_EQ(result.ExitStatus, 0);
    // Empty means that not even the clearing sequence is sent.
    EXPECT_EQ(result.Err, "");
}

// Both streams share one terminal, so the records arrive in Err, and a progress line would be
// drawn in among them.
TEST(CliTerminal, RecordsOnTheSameTerminalShowNoProgress) {
    TTempFolder folder;
    const TChildResult result = RunChild(CliPath(), {"-s", "0", "-l", "5", "-n", "2", "-o", "-"}, folder.Path(),
                                         {.Out = smTerminal, .Err = smTerminal});
    EXPECT_EQ(result.ExitStatus, 0);
    // The terminal turns each LF into CR LF.
    EXPECT_EQ(result.Err, ">1\r\r\nacaga\r\r\n\r\r\n>2\r\r\ntaagt\r\r\n\r\r\n");
}

TEST(CliTerminal, NoProgressInAPipe) {
    TTempFolder folder;
    // Long enough that a terminal would be shown progress, so an empty stderr is not just the
    // result of a quick finish.
    const TChildResult result = RunChild(CliPath(), {"-s", "1", "-l", "100000000", "-n", "2", "-o", "-"}, folder.Path(),
                                         {.Out = smNull, .Err = smPipe});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, "");
    // Messages still go to a pipe: without -s the seed is noted, here with a bare LF since no
    // terminal translates it.
    const TChildResult noted = RunChild(CliPath(), {"-l", "100000", "-o", "x.txt"}, folder.Path(), {.Err = smPipe});
    EXPECT_EQ(noted.ExitStatus, 0);
    EXPECT_TRUE(std::regex_match(noted.Err, std::regex("quilem-cli: seed [0-9]+\n"))) << noted.Err;
}

TEST(CliTerminal, NoProgressInAFile) {
    TTempFolder folder;
    // The same long run with stderr in a regular file, which must stay empty as well.
    const TChildResult result = RunChild(CliPath(), {"-s", "1", "-l", "100000000", "-n", "2", "-o", "-"}, folder.Path(),
                                         {.Out = smNull, .Err = smFile});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, "");
}

} // namespace
