/*
 * Tests the interactive run, which reads its values from a host's fields, corrects the
 * composition, writes the records to a bound output and tells the host how it went. Most tests set
 * fields, call RunGeneration and compare the host's log, the file's bytes and the state of the
 * random source. The host's ServiceEvents callback is the way into a run in progress: by counting
 * its calls, a test edits fields, asks for a stop, throws, starts a second run or binds another
 * file at a known point. These counts depend on record length, because long records make calls
 * between their letters too.
 */
#include "engine/run/generation_run.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

#include "fields/errors.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"

using TLog = std::vector<std::string>;

namespace {

// The whole log of a run that needed no correction and wrote everything. It has no start or end
// events, since a host logs those only when LogEvents is set.
const TLog kCompletedLog{"status: Computing... Please wait", "status: Ready", "message: End."};

// The state after `draws` draws from `seed`, whatever their bounds.
std::uint32_t StateAfter(std::uint32_t seed, std::uint64_t draws) {
    // Steps through the draws one by one, and the bound of 1 serves because the state moves on in
    // the same way for each bound.
    TRandomSource source;
    source.Seed(seed);
    for (std::uint64_t i = 0; i < draws; ++i)
        source.Draw(1);
    return source.State();
}

// The host's own defaults describe one record of 100 letters with percents that need no
// correction, so a test sets only the fields it is about. The output is declared after the folder
// and is therefore destroyed before it.
class GenerationRun : public testing::Test {
protected:
    TTempFolder folder;
    TRecordingHost host;
    TOutputFile output;
    TRandomSource source;

    // Names the file to the host and to the output alike. A test that changes one must change the
    // other, because FileContent reads by the host's name while the run writes through the output.
    void ChooseFile(const std::string& name = "out.txt") {
        host.FileName = folder / name;
        output.Bind(host.FileName);
    }
    std::string FileContent() const { return ReadFile(host.FileName); }
    void Run() { RunGeneration(host, output, source); }
};

} // namespace

// Both passes start from state 0 and make the same draws, so RNA differs only in having u where
// DNA has t. Each record takes 100 draws for its pool and one for each letter, which gives 2 *
// (100 + 5) = 210 in all.
TEST_F(GenerationRun, FromStateZeroWritesTheKnownRecords) {
    for (bool rna : {false, true}) {
        ChooseFile();
        host.Rna = rna;
        host.Fields[pfLength] = "5";
        host.Fields[pfCount] = "2";
        source.Seed(0);
        Run();
        EXPECT_EQ(FileContent(),
                  rna ? ">1\r\nacaga\r\n\r\n>2\r\nuaagu\r\n\r\n" : ">1\r\nacaga\r\n\r\n>2\r\ntaagt\r\n\r\n");
        EXPECT_EQ(source.State(), StateAfter(0, 2 * (100 + 5)));
        EXPECT_FALSE(output.IsOpen());
    }
}

TEST_F(GenerationRun, CompletedRunSetsItsStatusesAndSaysEnd) {
    ChooseFile();
    Run();
    EXPECT_EQ(host.Log, kCompletedLog);
    const std::string content = FileContent();
    // The header ">1\r\n" takes 4 bytes, the letters 100, and the two line ends 4 more. The first
    // character that is no letter must therefore be the line end at index 4 + 100 = 104.
    EXPECT_EQ(content.size(), 4u + 100 + 4);
    EXPECT_EQ(content.find_first_not_of("acgt", 4), 104u);
}

// Percents for a, c, g and t in that order, with the log that the correction alone must leave: its
// message, then one entry for each field it rewrites.
struct TCorrectionCase {
    const char* Name;
    std::array<const char*, 4> percents;
    TLog log;
};

// A sum above 100 is brought down by cutting the largest value, the first in the order a, c, g, t
// on a tie, by the excess but not below zero, and repeating until the sum fits. With 100 four
// times the excess is 300, so a, c and g fall to 0 in turn and t keeps 100. A sum below 100 is
// made up by raising t alone.
class CompositionCorrection : public testing::TestWithParam<TCorrectionCase> {};

// Without a chosen file the run ends after the correction, so its log is the correction alone.
TEST_P(CompositionCorrection, MessagesAndRewrittenFields) {
    TRecordingHost host;
    const auto& p = GetParam().percents;
    host.SetPercents(p[0], p[1], p[2], p[3]);
    TOutputFile output;
    TRandomSource source;
    RunGeneration(host, output, source);
    TLog expected = GetParam().log;
    expected.push_back("information: Writing file not selected!");
    EXPECT_EQ(host.Log, expected);
}

// In sixteen_bit_views 65536 counts as 0 and $10064, which is 65536 + 100, as 100, so nothing
// needs correcting. Two values of 2147483647 count as -2 together, and t gets 102. In
// extreme_values_end the sum is 65533: cutting a to 0 leaves 32766, so c loses the remaining
// excess of 32666 and ends at 101. Four times -32768 is -131072, so t rises by 131172 to 98404,
// which is not reduced to sixteen bits.
INSTANTIATE_TEST_SUITE_P(
    Percents, CompositionCorrection,
    testing::Values(TCorrectionCase{"exact_hundred_says_nothing", {"25", "25", "25", "25"}, {}},
                    TCorrectionCase{"largest_is_cut",
                                    {"40", "30", "20", "20"},
                                    {"message: Sum of per cent values is higher than 100%", "field a: 30"}},
                    TCorrectionCase{"tie_takes_the_first_a",
                                    {"50", "50", "10", "10"},
                                    {"message: Sum of per cent values is higher than 100%", "field a: 30"}},
                    TCorrectionCase{"tie_takes_the_first_c",
                                    {"10", "60", "60", "0"},
                                    {"message: Sum of per cent values is higher than 100%", "field c: 30"}},
                    TCorrectionCase{"all_hundred_zeroes_three",
                                    {"100", "100", "100", "100"},
                                    {"message: Sum of per cent values is higher than 100%", "field a: 0", "field c: 0",
                                     "field g: 0"}},
                    TCorrectionCase{"short_sum_fills_t",
                                    {"25", "25", "25", "15"},
                                    {"message: Sum of percent values is lower than 100%", "field t: 25"}},
                    TCorrectionCase{"all_zero_gives_t_everything",
                                    {"0", "0", "0", "0"},
                                    {"message: Sum of percent values is lower than 100%", "field t: 100"}},
                    // Only a host that bypasses the field rules hands these over; the run must still end.
                    TCorrectionCase{"sixteen_bit_views", {"65536", "$10064", "0", "0"}, {}},
                    TCorrectionCase{"full_width_sum_wraps",
                                    {"2147483647", "2147483647", "0", "0"},
                                    {"message: Sum of percent values is lower than 100%", "field t: 102"}},
                    TCorrectionCase{
                        "extreme_values_end",
                        {"32767", "32767", "-32768", "32767"},
                        {"message: Sum of per cent values is higher than 100%", "field a: 0", "field c: 101"}},
                    TCorrectionCase{"negatives_end",
                                    {"-32768", "-32768", "-32768", "-32768"},
                                    {"message: Sum of percent values is lower than 100%", "field t: 98404"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Two fields are bad, and the error names 'x', the earlier one. The empty log shows that the
// percents are read before the first status is set, and the missing file that they are read before
// anything is opened.
TEST_F(GenerationRun, PercentTextThatIsNotANumberFailsBeforeAnythingChanges) {
    ChooseFile();
    host.SetPercents("25", "x", "12a", "25");
    try {
        Run();
        FAIL() << "the run took a percent that is not a number";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'x' is not a valid integer value");
    }
    EXPECT_EQ(host.Log, TLog{});
    EXPECT_FALSE(std::filesystem::exists(host.FileName));
}

// A length that is empty or no number counts as 0, unlike a percent or a count, which fails the
// run. The unreadable count proves the order: the run would throw if it looked at the count before
// giving up on the length.
TEST_F(GenerationRun, LengthZeroOrNotANumberLeavesTheFileAndNeverReadsTheCount) {
    for (const char* length : {"0", "", "abc"}) {
        ChooseFile();
        WriteFile(host.FileName, "kept");
        // The three passes share one host, so the log of the pass before must go.
        host.Log.clear();
        host.Fields[pfLength] = length;
        host.Fields[pfCount] = "not a number";
        Run();
        EXPECT_EQ(host.Log, kCompletedLog) << "length '" << length << "'";
        EXPECT_EQ(FileContent(), "kept") << "length '" << length << "'";
    }
}

// Unlike length 0, count 0 still opens the file, which drops the old content, and then writes no
// record.
TEST_F(GenerationRun, CountZeroEmptiesTheFile) {
    ChooseFile();
    WriteFile(host.FileName, "old");
    host.Fields[pfCount] = "0";
    Run();
    EXPECT_EQ(host.Log, kCompletedLog);
    EXPECT_EQ(FileContent(), "");
}

// 65537 is 65536 + 1, so its low sixteen bits ask for one record: 4 + 3 + 4 = 11 bytes.
TEST_F(GenerationRun, CountIsTakenInItsLowSixteenBits) {
    ChooseFile();
    host.Fields[pfLength] = "3";
    host.Fields[pfCount] = "65537";
    Run();
    EXPECT_EQ(FileContent().size(), 4u + 3 + 4);
}

// The count is read later than the percents: the status is already set when it fails, but the file
// is not yet opened, so its content survives.
TEST_F(GenerationRun, CountThatIsNotANumberFailsAfterTheStatusAndLeavesTheFile) {
    ChooseFile();
    WriteFile(host.FileName, "kept");
    host.Fields[pfCount] = "many";
    try {
        Run();
        FAIL() << "the run took a count that is not a number";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'many' is not a valid integer value");
    }
    EXPECT_EQ(host.Log, TLog{"status: Computing... Please wait"});
    EXPECT_EQ(FileContent(), "kept");
}

TEST_F(GenerationRun, FileThatCannotBeOpenedFailsWithItsError) {
    host.FileName = folder / "missing/out.txt";
    // Binding stands outside the try block because it only takes the name; the missing folder is
    // noticed when the run opens the file, after the first status.
    output.Bind(host.FileName);
    try {
        Run();
        FAIL() << "opened a file in a missing folder";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Invalid filename");
    }
    EXPECT_EQ(host.Log, TLog{"status: Computing... Please wait"});
}

namespace {

// What an unfinished edit can leave in a percent field: nothing, a sign or prefix without digits,
// or digits followed by a letter.
struct TPartialEditCase {
    const char* Name;
    const char* text;
};

class PartialEditDuringTheRun : public testing::TestWithParam<TPartialEditCase> {};

} // namespace

// The user in the middle of an edit: a percent field that is not (yet) a number keeps the value
// that it gave the record before, and the run goes on to its end.
TEST_P(PartialEditDuringTheRun, KeepsTheLastValueRead) {
    TTempFolder folder;
    TRecordingHost host;
    host.FileName = folder / "out.txt";
    host.Fields[pfLength] = "60";
    host.Fields[pfCount] = "3";
    host.SetPercents("50", "0", "50", "0");
    // Calls: after the status, then after each record. After record 1, g is half-typed; after
    // record 2, a is too, and c becomes 50.
    host.OnServiceEvents = [&] {
        if (host.ServiceCalls == 2) {
            host.Fields[pfPercentG] = GetParam().text;
        } else if (host.ServiceCalls == 3) {
            host.Fields[pfPercentA] = GetParam().text;
            host.Fields[pfPercentC] = "50";
        }
    };
    TOutputFile output;
    output.Bind(host.FileName);
    TRandomSource source;
    RunGeneration(host, output, source);
    // After the second edit a, c and g stand at 50 each, which adds up to 150. The log has no
    // correction message all the same, because the sum is corrected only at the start of a run.
    EXPECT_EQ(host.Log, kCompletedLog);
    const std::string content = ReadFile(host.FileName);
    // Each record takes 4 + 60 + 4 = 68 bytes, so record 2 has its letters from 68 + 4 and record
    // 3 from 2 * 68 + 4. The size is asserted first because substr needs these positions to exist.
    ASSERT_EQ(content.size(), 3u * (4 + 60 + 4));
    const std::string second = content.substr(68 + 4, 60);
    const std::string third = content.substr(2 * 68 + 4, 60);
    // Record 2: a 50 and g still 50. Record 3: a still 50, c 50, g 50.
    EXPECT_EQ(second.find_first_not_of("ag"), std::string::npos) << second;
    // Had the unreadable text counted as 0, record 2 would hold no g. With half the pool being g,
    // 60 letters are enough to expect at least one.
    EXPECT_NE(second.find('g'), std::string::npos) << second;
    EXPECT_NE(third.find('a'), std::string::npos) << third;
    EXPECT_NE(third.find('c'), std::string::npos) << third;
    EXPECT_NE(third.find('g'), std::string::npos) << third;
}

INSTANTIATE_TEST_SUITE_P(Edits, PartialEditDuringTheRun,
                         testing::Values(TPartialEditCase{"emptied", ""}, TPartialEditCase{"lone_minus", "-"},
                                         TPartialEditCase{"hex_prefix_alone", "0x"},
                                         TPartialEditCase{"digits_and_a_letter", "1a"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The second service call comes after record 1, so only record 2 uses the new percents. It starts
// at byte 4 + 50 + 4 = 58, and with g at 100 its letters are known without looking at the draws.
TEST_F(GenerationRun, PercentsEditedDuringTheRunApplyFromTheNextRecord) {
    ChooseFile();
    host.Fields[pfLength] = "50";
    host.Fields[pfCount] = "2";
    host.OnServiceEvents = [&] {
        if (host.ServiceCalls == 2) {
            host.SetPercents("0", "0", "100", "0");
            host.Rna = true;
        }
    };
    Run();
    EXPECT_EQ(FileContent().substr(58, 4 + 50), ">2\r\n" + std::string(50, 'g'));
}

// Both runs share one output and one source. The second binds nothing, but it opens, writes and
// closes the file under the first, whose next write then fails with error 103. The file keeps the
// second run's 18 bytes. The first run still draws its whole record, so the source moves on by 100
// + 2000 for it and 100 + 10 for the second run.
TEST_F(GenerationRun, SecondRunInsideTheFirstTakesTheFileAway) {
    ChooseFile();
    host.Fields[pfLength] = "2000";
    host.Fields[pfCount] = "2";
    source.Seed(5);
    bool nested = false;
    // The first notification inside record 1 starts a second, whole run of one short record.
    host.OnServiceEvents = [&] {
        if (host.ServiceCalls == 2 && !nested) {
            nested = true;
            TRecordingHost second;
            second.FileName = host.FileName;
            second.Fields[pfLength] = "10";
            RunGeneration(second, output, source);
            EXPECT_EQ(second.Log, kCompletedLog);
        }
    };
    try {
        Run();
        FAIL() << "the first run went on writing after the second closed the file";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "I/O error 103");
    }
    EXPECT_EQ(FileContent().size(), 4u + 10 + 4);
    EXPECT_EQ(FileContent().substr(0, 4), ">1\r\n");
    // Record 1 of the first run made all its draws, around the second run's.
    EXPECT_EQ(source.State(), StateAfter(5, 100 + 2000 + 100 + 10));
    EXPECT_EQ(host.Log, TLog{"status: Computing... Please wait"});
}

// The first service call comes after the status but before the file is opened. The second run can
// therefore finish its three records and close the file, and the first then opens it afresh,
// leaving only its own 4 + 7 + 4 bytes.
TEST_F(GenerationRun, SecondRunBeforeTheFileIsOpenedIsWrittenOver) {
    ChooseFile();
    host.Fields[pfLength] = "7";
    bool nested = false;
    host.OnServiceEvents = [&] {
        if (host.ServiceCalls == 1 && !nested) {
            nested = true;
            TRecordingHost second;
            second.FileName = host.FileName;
            second.Fields[pfLength] = "30";
            second.Fields[pfCount] = "3";
            RunGeneration(second, output, source);
        }
    };
    Run();
    EXPECT_EQ(FileContent().size(), 4u + 7 + 4);
    EXPECT_EQ(host.Log, kCompletedLog);
}

namespace {

// How the program lets go of a file that a failed run left open.
enum TRelease { rlFinish, rlReleaseWholeRecords, rlBindAnotherName, rlProgramEnd };

struct TReleaseCase {
    const char* Name;
    TRelease release;
};

class FailedRunRelease : public testing::TestWithParam<TReleaseCase> {};

} // namespace

// A failure between records (no memory for the next one) leaves the whole records in the 64 KiB
// buffer; they reach the file when the file is let go.
TEST_P(FailedRunRelease, WholeRecordsReachTheFile) {
    TTempFolder folder;
    TRecordingHost host;
    host.FileName = folder / "out.txt";
    host.Fields[pfLength] = "1500";
    host.Fields[pfCount] = "3";
    // Calls: after the status, at letter 1000 and after record 1, at letter 1000 and after record 2.
    host.OnServiceEvents = [&] {
        // The fifth call follows record 2, so two records are complete and none is half made.
        if (host.ServiceCalls == 5)
            throw std::bad_alloc();
    };
    TRandomSource source;
    source.Seed(4);
    {
        // Lives in a block of its own, so that its destructor has run before the file is read and
        // compared below.
        TOutputFile output;
        output.Bind(host.FileName);
        EXPECT_THROW(RunGeneration(host, output, source), std::bad_alloc);
        // Two records are 2 * 1508 = 3016 bytes, well below the size of the buffer, so none of
        // them has been handed over yet.
        EXPECT_EQ(ReadFile(host.FileName), "") << "the records were handed over before the release";
        switch (GetParam().release) {
        case rlFinish:
            output.Finish();
            break;
        case rlReleaseWholeRecords:
            output.ReleaseWholeRecords();
            break;
        case rlBindAnotherName:
            output.Bind(folder / "next.txt");
            break;
        // Does nothing here; the destructor at the end of the block lets the file go.
        case rlProgramEnd:
            break;
        }
    }
    TRecordingHost whole;
    whole.FileName = folder / "whole.txt";
    whole.Fields[pfLength] = "1500";
    whole.Fields[pfCount] = "2";
    TOutputFile reference;
    reference.Bind(whole.FileName);
    // The same seed and a count of 2 give the two records that the failed run completed, so the
    // files can be compared byte by byte.
    source.Seed(4);
    RunGeneration(whole, reference, source);
    EXPECT_EQ(ReadFile(host.FileName), ReadFile(whole.FileName));
    EXPECT_EQ(ReadFile(host.FileName).size(), 2u * (4 + 1500 + 4));
}

INSTANTIATE_TEST_SUITE_P(Releases, FailedRunRelease,
                         testing::Values(TReleaseCase{"finish", rlFinish},
                                         TReleaseCase{"release_whole_records", rlReleaseWholeRecords},
                                         TReleaseCase{"bind_another_name", rlBindAnotherName},
                                         TReleaseCase{"program_end", rlProgramEnd}),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

// Says when to stop, how many records must be in the file and which box comes last. Call 1 comes
// before any record, so 0 are written. Call 4 is at letter 1000 of record 2, which is still
// completed, so 2 are. Call 6 is inside record 3, and completing that finishes the run, so it ends
// as if nobody had asked.
struct TStopCase {
    const char* Name;
    int stopAtCall; // calls: after the status, then at letter 1000 and after each record of 1500
    std::uint32_t written;
    const char* lastBox;
};

class StopDuringTheRun : public testing::TestWithParam<TStopCase> {};

} // namespace

// The host asks to stop: the run ends after the record being written, with the file closed
// holding the records written so far, whole; "Ready", and one information box in place of "End.".
TEST_P(StopDuringTheRun, EndsAfterTheRecordBeingWritten) {
    TTempFolder folder;
    TRecordingHost host;
    host.FileName = folder / "out.txt";
    host.Fields[pfLength] = "1500";
    host.Fields[pfCount] = "3";
    host.OnServiceEvents = [&] {
        if (host.ServiceCalls == GetParam().stopAtCall)
            host.Stop = true;
    };
    TOutputFile output;
    output.Bind(host.FileName);
    TRandomSource source;
    source.Seed(3);
    RunGeneration(host, output, source);
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(host.Log, TLog({"status: Computing... Please wait", "status: Ready", GetParam().lastBox}));
    const std::uint32_t written = GetParam().written;
    EXPECT_EQ(ReadFile(host.FileName).size(), written * (4u + 1500 + 4));
    // Each written record accounts for 100 + 1500 draws. A stopped run makes none for the next
    // record.
    EXPECT_EQ(source.State(), StateAfter(3, written * (100 + 1500)));
    // One report before the first record and one after each written record. The service call at
    // letter 1000 brings no report of its own here.
    ASSERT_EQ(host.Progresses.size(), written + 1);
    for (std::uint32_t done = 0; done <= written; ++done) {
        EXPECT_EQ(host.Progresses[done], (TRunProgress{done, 3, done * 1500u, 3 * 1500}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopDuringTheRun,
    testing::Values(TStopCase{"before_the_first_record", 1, 0, "information: Stopped: 0 of 3 sequences written."},
                    TStopCase{"inside_record_2", 4, 2, "information: Stopped: 2 of 3 sequences written."},
                    TStopCase{"inside_the_last_record_completes", 6, 3, "message: End."}),
    [](const auto& info) { return std::string(info.param.Name); });

// The word follows the total and not the number written: 0 of 1 takes the singular.
TEST_F(GenerationRun, StoppedMessageCountsTheSequences) {
    EXPECT_EQ(StoppedMessage(0, 1), "Stopped: 0 of 1 sequence written.");
    EXPECT_EQ(StoppedMessage(12, 65000), "Stopped: 12 of 65000 sequences written.");
}

// A failure inside record 2 (at its 1000th letter): the record cut short never reaches the file.
TEST_F(GenerationRun, FailureInsideARecordReleasesOnlyTheWholeRecords) {
    ChooseFile();
    host.Fields[pfLength] = "1500";
    host.Fields[pfCount] = "3";
    host.OnServiceEvents = [&] {
        // The calls are 1 after the status, 2 at letter 1000, 3 after record 1 and 4 at letter
        // 1000 of record 2.
        if (host.ServiceCalls == 4)
            throw std::bad_alloc();
    };
    EXPECT_THROW(Run(), std::bad_alloc);
    output.ReleaseWholeRecords();
    EXPECT_FALSE(output.IsOpen());
    // Letting the file go closes it but keeps the name bound.
    EXPECT_EQ(output.Name(), host.FileName);
    const std::string content = ReadFile(host.FileName);
    EXPECT_EQ(content.size(), 4u + 1500 + 4);
    // Ending with the empty line of record 1 shows that not even the header of record 2 got
    // through.
    EXPECT_TRUE(content.ends_with("\r\n\r\n"));
}

namespace {

// A record length and a moment inside record 2. The length decides whether the record's beginning
// is still in the buffer when the file is bound anew.
struct TSaveCase {
    const char* Name;
    const char* length;
    int bindAtCall; // the run's ServiceEvents call inside record 2 at which File > Save binds
};

class SaveDuringTheRun : public testing::TestWithParam<TSaveCase> {};

} // namespace

// File > Save inside record 2 leaves the old file holding record 1 alone: from the buffer when
// record 2 is all pending, cut back when part of it was handed over already.
TEST_P(SaveDuringTheRun, OldFileKeepsOnlyTheWholeRecords) {
    TTempFolder folder;
    TRecordingHost host;
    host.FileName = folder / "old.txt";
    host.Fields[pfLength] = GetParam().length;
    host.Fields[pfCount] = "3";
    TOutputFile output;
    output.Bind(host.FileName);
    // Binding inside the callback releases the old file while the run is still in the middle of a
    // record. The run does not move over to the new name; its next write fails.
    host.OnServiceEvents = [&] {
        if (host.ServiceCalls == GetParam().bindAtCall)
            output.Bind(folder / "new.txt");
    };
    TRandomSource source;
    source.Seed(9);
    try {
        RunGeneration(host, output, source);
        FAIL() << "the run went on writing after the file was bound anew";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.IoErrorCode, 103);
    }

    TRecordingHost whole;
    whole.FileName = folder / "whole.txt";
    // The count is left at the host's default of one record, which is exactly what the old file
    // must still hold.
    whole.Fields[pfLength] = GetParam().length;
    TOutputFile reference;
    reference.Bind(whole.FileName);
    source.Seed(9);
    RunGeneration(whole, reference, source);
    EXPECT_EQ(ReadFile(host.FileName), ReadFile(whole.FileName));
    // Binding takes the name without creating the file, and no run has opened it since.
    EXPECT_FALSE(std::filesystem::exists(folder / "new.txt"));
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveDuringTheRun,
                         // 2000 letters: calls 2, 3 in record 1, 4 after it, 5 at letter 1000 of record 2.
                         // 100000 letters: 100 calls in record 1, 102 after it; call 142 is at letter
                         // 40000 of record 2, past one 64 KiB hand-over.
                         testing::Values(TSaveCase{"record_cut_in_the_buffer", "2000", 5},
                                         TSaveCase{"record_cut_after_a_hand_over", "100000", 142}),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

// Each row prepares a host for one way a run ends; the log holds where the run told its start
// and end among its statuses and messages.
struct TEventCase {
    const char* Name;
    std::function<void(TRecordingHost&)> prepare;
    TLog log;
};

// LogEvents is set in these tests, so the start and end entries appear among the others and their
// order can be checked.
class RunEvents : public testing::TestWithParam<TEventCase> {};

const char* const kComputing = "status: Computing... Please wait";

} // namespace

TEST_P(RunEvents, StartAndEndAreToldInTheirPlace) {
    TTempFolder folder;
    TRecordingHost host;
    host.LogEvents = true;
    host.FileName = folder / "out.txt";
    host.Fields[pfLength] = "1500";
    host.Fields[pfCount] = "3";
    // Must come before the Bind below, since some rows clear the file name and the output has to
    // get what the host has.
    GetParam().prepare(host);
    TOutputFile output;
    output.Bind(host.FileName);
    TRandomSource source;
    // Rows that fail throw out of the run after its end has been told. The error is dropped here
    // because the log is what the test is about; an exception of another kind would still fail the
    // test.
    try {
        RunGeneration(host, output, source);
    } catch (const EError&) {
    }
    EXPECT_EQ(host.Log, GetParam().log);
}

// The start is told right after the first status, the end before "Ready" and the last box. A
// refused run has an end but no start, and the same goes for one that fails on a percent, which is
// read before the status. The correction comes before the refusal, so its message and field entry
// stand ahead of the end. A failed run says nothing after its end.
INSTANTIATE_TEST_SUITE_P(
    Ends, RunEvents,
    testing::Values(TEventCase{"completed",
                               [](TRecordingHost&) {},
                               {kComputing, "run started", "run ended: completed", "status: Ready", "message: End."}},
                    TEventCase{"length_zero_completes",
                               [](TRecordingHost& host) { host.Fields[pfLength] = "0"; },
                               {kComputing, "run started", "run ended: completed", "status: Ready", "message: End."}},
                    TEventCase{"stopped",
                               [](TRecordingHost& host) {
                                   host.OnServiceEvents = [&host] {
                                       if (host.ServiceCalls == 4)
                                           host.Stop = true;
                                   };
                               },
                               {kComputing, "run started", "run ended: stopped", "status: Ready",
                                "information: Stopped: 2 of 3 sequences written."}},
                    TEventCase{"refused_without_a_file",
                               [](TRecordingHost& host) { host.FileName.clear(); },
                               {"run ended: refused", "information: Writing file not selected!"}},
                    TEventCase{"corrected_then_refused",
                               [](TRecordingHost& host) {
                                   host.FileName.clear();
                                   host.SetPercents("25", "25", "25", "20");
                               },
                               {"message: Sum of percent values is lower than 100%", "field t: 25",
                                "run ended: refused", "information: Writing file not selected!"}},
                    TEventCase{"failed_before_the_start",
                               [](TRecordingHost& host) { host.SetPercents("x", "25", "25", "25"); },
                               {"run ended: failed"}},
                    TEventCase{"failed_after_the_start",
                               [](TRecordingHost& host) { host.Fields[pfCount] = "many"; },
                               {kComputing, "run started", "run ended: failed"}},
                    TEventCase{"failed_inside_a_record",
                               [](TRecordingHost& host) {
                                   host.OnServiceEvents = [&host] {
                                       if (host.ServiceCalls == 3)
                                           throw EInOutError(101);
                                   };
                               },
                               {kComputing, "run started", "run ended: failed"}}),
    [](const auto& info) { return std::string(info.param.Name); });
