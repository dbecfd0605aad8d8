/*
 * Tests the batch run, which takes its values from a description instead of a host's fields,
 * mostly by comparing it with other ways of making the same records. Runs from equal seeds are set
 * against the interactive run, against slices joined together and against letters drawn directly
 * from a jumped state, so the comparisons hold only if the source is seeded alike. RunWith gives
 * both kinds of run equal surroundings and gathers what they leave, and Slice makes parts of one
 * stream. The remaining tests check the progress reports and how a failed write ends the run, with
 * one thread and with several.
 */
#include "engine/run/batch_run.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "engine/random/random_jump.h"
#include "engine/run/generation_run.h"
#include "fields/errors.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/file_run.h"
#include "tests/support/record_support.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"

namespace {

// One set of values that both runs get. Percent holds the texts for a, c, g and t in that order;
// they need not add up to 100, because the correction comes before the records.
struct TRunCase {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, and must differ from row to row.
    const char* Name;
    std::array<const char*, 4> Percent;
    bool Rna;
    std::uint32_t Length;
    std::uint32_t Count;
    std::uint32_t Seed;
    bool FileChosen = true;
};

// What a run did: the file, what the host saw (service calls in their place) and the state left.
struct TOutcome {
    // Read while the output object still exists, so records that a run left waiting in the buffer
    // would be missing here.
    std::string Bytes;
    bool FileExists = false;
    std::vector<std::string> Log;
    std::array<std::string, 6> Fields;
    // Compared as well as the bytes, because a surplus draw after the last letter would show
    // nowhere else.
    std::uint32_t State = 0;
};

// Builds a fresh folder, host, output and source for the case, hands the last three to `run` and
// collects the outcome. Two calls share none of these objects, so one run cannot influence the
// next.
template <typename TRun> TOutcome RunWith(const TRunCase& c, TRun run) {
    TTempFolder folder;
    TRecordingHost host;
    host.SetPercents(c.Percent[0], c.Percent[1], c.Percent[2], c.Percent[3]);
    host.Fields[pfLength] = std::to_string(c.Length);
    host.Fields[pfCount] = std::to_string(c.Count);
    host.Rna = c.Rna;
    // Service calls go into the same log as the messages, so comparing two logs also compares the
    // order between the two kinds of entry.
    host.OnServiceEvents = [&host] { host.Log.push_back("service"); };
    host.LogEvents = true;
    TOutputFile output;
    // Without a chosen file neither the host nor the output gets a name, which is what makes the
    // run refuse.
    if (c.FileChosen) {
        host.FileName = folder / "out.txt";
        output.Bind(host.FileName);
    }
    TRandomSource source;
    source.Seed(c.Seed);
    run(host, output, source);
    TOutcome outcome;
    // Looked up by path and not through the host, so a file made in spite of the missing name
    // would be noticed too.
    outcome.FileExists = std::filesystem::exists(folder / "out.txt");
    outcome.Bytes = ReadFile(folder / "out.txt");
    outcome.Log = host.Log;
    outcome.Fields = host.Fields;
    outcome.State = source.State();
    return outcome;
}

class BatchRun : public testing::TestWithParam<TRunCase> {};

// For the same values the batch run is the interactive run: given the composition that the
// interactive run's correction leaves, it writes the same bytes, with the same messages, service
// calls and run events in the same order, and leaves the same state behind.
TEST_P(BatchRun, IsTheInteractiveRun) {
    const TRunCase& c = GetParam();
    const TOutcome interactive = RunWith(
        c, [](TRunHost& host, TOutputFile& output, TRandomSource& source) { RunGeneration(host, output, source); });
    const TOutcome batch = RunWith(c, [&c](TRunHost& host, TOutputFile& output, TRandomSource& source) {
        // The correction is the caller's; the batch run takes the values it leaves.
        CorrectComposition(host);
        // Reads the fields after the correction, so 40, 30, 20, 20 reaches the batch run as 30,
        // 30, 20, 20. The RNA switch is settled here as well, in the letters of the pool.
        const TRunDescription values =
            DescribeUniformRun(PoolLetters(ReadRecordComposition(host), host.RnaChecked()), c.Length, c.Count);
        RunBatch(host, values, output, source);
    });
    EXPECT_EQ(batch.FileExists, interactive.FileExists);
    EXPECT_EQ(batch.Bytes, interactive.Bytes);
    EXPECT_EQ(batch.Log, interactive.Log);
    EXPECT_EQ(batch.Fields, interactive.Fields);
    EXPECT_EQ(batch.State, interactive.State);
}

// The rows cover both directions of the correction, records shorter and longer than the output
// buffer, and the ends that write no record. Count 0 and length 0 differ: the first empties the
// file, the second must not even create it, which the comparison of FileExists checks. The last
// row makes 65000 records of one letter, so nearly all of its bytes are headers and line ends.
const TRunCase kRunCases[] = {
    {"known_records", {"25", "25", "25", "25"}, false, 5, 2, 0},
    {"known_records_rna", {"25", "25", "25", "25"}, true, 5, 2, 0},
    {"sum_higher_corrected", {"40", "30", "20", "20"}, false, 150, 20, 11},
    {"sum_lower_corrected", {"25", "25", "25", "15"}, true, 150, 20, 12},
    {"all_hundred_corrected", {"100", "100", "100", "100"}, false, 33, 3, 13},
    {"skewed_composition", {"70", "10", "10", "10"}, false, 100, 300, 14},
    {"long_records_with_notifications", {"25", "25", "25", "25"}, false, 2500, 3, 15},
    {"record_longer_than_the_buffer", {"10", "20", "30", "40"}, false, 200001, 2, 16},
    {"count_zero_empties_the_file", {"25", "25", "25", "25"}, false, 100, 0, 17},
    {"length_zero_touches_no_file", {"25", "25", "25", "25"}, false, 0, 5, 18},
    {"no_file_chosen", {"40", "30", "20", "20"}, false, 100, 5, 19, false},
    {"count_of_the_field_limit", {"25", "25", "25", "25"}, false, 1, 65000, 20},
};

INSTANTIATE_TEST_SUITE_P(Table, BatchRun, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<TRunCase>& info) { return std::string(info.param.Name); });

// A host whose fields the batch run must leave alone: it takes its values as given.
class TFieldlessHost final : public TRecordingHost {
public:
    // ADD_FAILURE records the failure without leaving the function, so something must be returned;
    // "x" is no number and cannot pass for a usable field.
    std::string FieldText(TParamField field) override {
        ADD_FAILURE() << "the batch run read field " << field;
        return "x";
    }
    void SetFieldText(TParamField field, const std::string&) override {
        ADD_FAILURE() << "the batch run changed field " << field;
    }
    bool RnaChecked() override {
        ADD_FAILURE() << "the batch run read the RNA switch";
        return false;
    }
};

// Makes one file from fields and one from values, both from seed 99, and wants equal bytes with
// one thread and with two. The percents add up to 100, so the run from fields corrects nothing and
// the same numbers can be given directly.
TEST(BatchRunValues, TakesTheCompositionAndTheRnaSwitchAsGiven) {
    for (const std::uint32_t threads : {1u, 2u}) {
        TTempFolder folder;
        TRecordingHost fields;
        fields.SetPercents("40", "30", "20", "10");
        fields.Fields[pfLength] = "120";
        fields.Fields[pfCount] = "7";
        fields.Rna = true;
        fields.FileName = folder / "fields.txt";
        TOutputFile fromFields;
        fromFields.Bind(fields.FileName);
        TRandomSource source;
        source.Seed(99);
        RunGeneration(fields, fromFields, source);

        TFieldlessHost host;
        host.FileName = folder / "values.txt";
        TOutputFile output;
        output.Bind(host.FileName);
        // The run from fields has moved the source on, so it must go back to the common seed.
        source.Seed(99);
        TRunDescription values = DescribeUniformRun(PoolLetters({40, 30, 20, 10}, true), 120, 7);
        values.Threads = threads;
        RunBatch(host, values, output, source);
        EXPECT_EQ(ReadFile(host.FileName), ReadFile(fields.FileName)) << threads << " threads";
    }
}

class BatchSlices : public testing::Test {
protected:
    // Records first..first+count-1 of the run from `seed`; the state left in `state`.
    // With `mate` 1 or 2, that mate of the pairs first..first+count-1.
    std::string Slice(std::uint32_t first, std::uint32_t count, const TRecordLayout& layout = {},
                      std::uint32_t* state = nullptr, int mate = 0) {
        TRunDescription values = DescribeUniformRun(TRunDescription::DefaultLetters(), kLength, count, first);
        values.Layout = layout;
        // For a mate, `first` and `count` number pairs instead of records.
        if (mate != 0)
            values = MateRun(std::move(values), mate);
        // Each slice starts from the seed of the whole run, not from a state of its own; the first
        // record in the description decides how far into the stream it begins.
        const TFileRun run = RunIntoFile(values, kSeed);
        if (state != nullptr)
            *state = run.EndState;
        return run.Bytes;
    }

    static constexpr std::uint32_t kSeed = 2024;
    static constexpr std::uint32_t kLength = 150;
};

// Cuts ten records as 1+7+2 and as 9+1, so a slice of a single record stands once at the start and
// once at the end.
TEST_F(BatchSlices, JoinedInOrderMakeTheWholeRun) {
    for (const TRecordLayout& layout : {TRecordLayout{}, FastaLayout(), FastqLayout('5')}) {
        std::uint32_t wholeState = 0;
        const std::string whole = Slice(1, 10, layout, &wholeState);
        std::uint32_t lastState = 0;
        EXPECT_EQ(Slice(1, 1, layout) + Slice(2, 7, layout) + Slice(9, 2, layout, &lastState), whole);
        EXPECT_EQ(Slice(1, 9, layout) + Slice(10, 1, layout), whole);
        // A slice leaves the source where the whole run to its last record would.
        EXPECT_EQ(lastState, wholeState);
    }
}

// The lines of `bytes`, each with its end.
std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        // One past the newline, so the line keeps its end and the next begins right after it. The
        // text has to end with a newline.
        const std::size_t end = bytes.find('\n', start) + 1;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

// Pair K's mates are records 2K-1 and 2K of the stream from one seed, named K/1 and K/2, and
// the slices of pairs join as the slices of records do.
TEST_F(BatchSlices, MatesAreTheStreamsRecordsInTurn) {
    // Records 5 to 12 are pairs 3 to 6: pair 3 is records 2*3-1 = 5 and 6, pair 6 is records 11
    // and 12.
    const std::vector<std::string> stream = LinesOf(Slice(5, 8, FastqLayout()));
    const std::string mates[2] = {Slice(3, 4, FastqLayout(), nullptr, 1), Slice(3, 4, FastqLayout(), nullptr, 2)};
    for (std::uint32_t mate = 0; mate < 2; ++mate) {
        const std::vector<std::string> lines = LinesOf(mates[mate]);
        // Four records of four lines each. This must be an ASSERT, because the loop below indexes
        // the lines.
        ASSERT_EQ(lines.size(), 16u);
        for (std::size_t pair = 0; pair < 4; ++pair) {
            SCOPED_TRACE(testing::Message() << "pair " << pair + 3 << " mate " << mate + 1);
            EXPECT_EQ(lines[4 * pair], "@" + std::to_string(pair + 3) + "/" + std::to_string(mate + 1) + "\n");
            for (std::size_t line = 1; line < 4; ++line)
                EXPECT_EQ(lines[4 * pair + line], stream[4 * (2 * pair + mate) + line]);
        }
    }
    for (const int mate : {1, 2})
        EXPECT_EQ(Slice(3, 1, FastqLayout(), nullptr, mate) + Slice(4, 3, FastqLayout(), nullptr, mate),
                  mates[mate - 1]);
}

TEST_F(BatchSlices, LateSliceStartsFromTheJumpedState) {
    // Record 60000 of a run from the seed starts after 59999 records of 250 draws each.
    TRandomSource source;
    source.Seed(StateAfter(kSeed, std::uint64_t{59999} * DrawsPerRecord(kLength)));
    // The pool comes first because it takes 100 of the record's 250 draws from the same source;
    // the 150 letters take the rest.
    const TPool pool = BuildPool({25, 25, 25, 25}, false, source);
    const std::string letters = BuildSequence(pool, kLength, source, [] {});
    EXPECT_EQ(Slice(60000, 1), ">60000\r\n" + letters + "\r\n\r\n");
}

// 65535 is the largest number that sixteen bits hold, so the record after it shows whether the
// number is kept wider.
TEST_F(BatchSlices, NumbersGoOnPastSixteenBits) {
    const std::string slice = Slice(65535, 3);
    EXPECT_EQ(slice.find(">65535\r\n"), 0u);
    EXPECT_NE(slice.find("\r\n\r\n>65536\r\n"), std::string::npos);
    EXPECT_NE(slice.find("\r\n\r\n>65537\r\n"), std::string::npos);
}

struct TProgressCase {
    const char* Name;
    std::uint32_t Length;
    std::uint32_t Count;
    // Moves the start within the stream, while the reports still count from zero.
    std::uint32_t FirstRecord;
    std::uint32_t Threads;
    std::size_t WorkBytes = kDefaultWorkBytes;
    // Every report, when the rhythm is fixed; empty when it depends on which thread writes.
    std::vector<std::string> Reports = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const TProgressCase& row, std::ostream* os) {
    *os << row.Name;
}

std::string ProgressText(const TRunProgress& p) {
    return std::to_string(p.RecordsDone) + "/" + std::to_string(p.Records) + " records " +
           std::to_string(p.LettersDone) + "/" + std::to_string(p.Letters) + " letters";
}

class BatchProgress : public testing::TestWithParam<TProgressCase> {};

// The run tells what it has made: from nothing to every record, never back, each report after
// the first followed by a ServiceEvents call; a report within a record counts the letters of it
// made.
TEST_P(BatchProgress, ReportsWhatItHasMade) {
    const TProgressCase& c = GetParam();
    TFakeFileSystem fileSystem;
    TRecordingHost host;
    host.FileName = "out.txt";
    // How many reports there were at each service call.
    std::vector<std::size_t> reportsAtService;
    host.OnServiceEvents = [&] { reportsAtService.push_back(host.Progresses.size()); };
    // Declared after the file system it writes to, so it is destroyed first.
    TOutputFile output(fileSystem);
    output.Bind(host.FileName);
    TRandomSource source;
    TRunDescription values = DescribeUniformRun(TRunDescription::DefaultLetters(), c.Length, c.Count, c.FirstRecord);
    values.Threads = c.Threads;
    values.WorkBytes = c.WorkBytes;
    RunBatch(host, values, output, source);

    const std::uint64_t letters = std::uint64_t{c.Count} * c.Length;
    std::vector<std::string> reports;
    for (const TRunProgress& p : host.Progresses)
        reports.push_back(ProgressText(p));
    if (!c.Reports.empty()) {
        EXPECT_EQ(reports, c.Reports);
    }
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), ProgressText({0, c.Count, 0, letters}));
    EXPECT_EQ(reports.back(), ProgressText({c.Count, c.Count, letters, letters}));
    for (std::size_t i = 0; i < host.Progresses.size(); ++i) {
        SCOPED_TRACE(reports[i]);
        const TRunProgress& p = host.Progresses[i];
        EXPECT_EQ(p.Records, c.Count);
        EXPECT_EQ(p.Letters, letters);
        EXPECT_GE(p.LettersDone, std::uint64_t{p.RecordsDone} * c.Length);
        // The letters may run at most one record ahead of the finished ones: with length 2500 and
        // no record done, 1000 and 2000 are allowed. The minimum keeps the last report, where
        // RecordsDone + 1 exceeds the count, from being allowed more than the whole run.
        EXPECT_LE(p.LettersDone, std::min<std::uint64_t>(p.RecordsDone + 1, c.Count) * c.Length);
        if (i == 0)
            continue;
        EXPECT_GE(p.RecordsDone, host.Progresses[i - 1].RecordsDone);
        EXPECT_GE(p.LettersDone, host.Progresses[i - 1].LettersDone);
        // A service call that saw exactly i + 1 reports came after report i and before the next
        // one.
        EXPECT_NE(std::find(reportsAtService.begin(), reportsAtService.end(), i + 1), reportsAtService.end())
            << "no ServiceEvents call after the report";
    }
}

// With one thread the thousands are counted anew in each record, so after 2500 come 3500 and 4500.
// A record of 2000 letters reports its last thousand while still unfinished, then its end with the
// same letter count. The rows with several threads give no list, except for count 0, whose single
// report does not depend on who writes.
const TProgressCase kProgressCases[] = {
    {"one_thread_every_thousand_letters",
     2500,
     2,
     1,
     1,
     kDefaultWorkBytes,
     {"0/2 records 0/5000 letters", "0/2 records 1000/5000 letters", "0/2 records 2000/5000 letters",
      "1/2 records 2500/5000 letters", "1/2 records 3500/5000 letters", "1/2 records 4500/5000 letters",
      "2/2 records 5000/5000 letters"}},
    {"one_thread_whole_thousands",
     2000,
     1,
     1,
     1,
     kDefaultWorkBytes,
     {"0/1 records 0/2000 letters", "0/1 records 1000/2000 letters", "0/1 records 2000/2000 letters",
      "1/1 records 2000/2000 letters"}},
    {"one_thread_slice_counts_its_own_records",
     1500,
     2,
     60000,
     1,
     kDefaultWorkBytes,
     {"0/2 records 0/3000 letters", "0/2 records 1000/3000 letters", "1/2 records 1500/3000 letters",
      "1/2 records 2500/3000 letters", "2/2 records 3000/3000 letters"}},
    {"one_thread_short_records",
     10,
     3,
     1,
     1,
     kDefaultWorkBytes,
     {"0/3 records 0/30 letters", "1/3 records 10/30 letters", "2/3 records 20/30 letters",
      "3/3 records 30/30 letters"}},
    {"count_zero", 100, 0, 1, 3, kDefaultWorkBytes, {"0/0 records 0/0 letters"}},
    {"threads_records_in_items", 100, 2000, 1, 2, 4096},
    {"threads_pieces_of_long_records", 25000, 3, 1, 3, 4096},
    {"threads_slice", 150, 500, 60000, 2, 4096},
    {"threads_more_than_records", 10, 2, 1, 8},
};

INSTANTIATE_TEST_SUITE_P(Table, BatchProgress, testing::ValuesIn(kProgressCases),
                         [](const testing::TestParamInfo<TProgressCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(BatchRunFailure, WriteFailureEndsTheRunWithItsError) {
    for (const std::uint32_t threads : {1u, 3u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        TRecordingHost host;
        host.LogEvents = true;
        // On Linux this device opens normally and fails each write for lack of space, so the error
        // comes from writing and not from opening.
        host.FileName = "/dev/full";
        TOutputFile output;
        output.Bind(host.FileName);
        TRandomSource source;
        // A million letters, far more than the output buffer holds, so data is handed over during
        // the run.
        TRunDescription values = DescribeUniformRun(TRunDescription::DefaultLetters(), 100000, 10);
        values.Threads = threads;
        EXPECT_THROW(RunBatch(host, values, output, source), EInOutError);
        EXPECT_TRUE(output.IsOpen());
        // The run told its end as its error left it, and said nothing after it.
        EXPECT_EQ(host.Log,
                  (std::vector<std::string>{"status: Computing... Please wait", "run started", "run ended: failed"}));
    }
}

} // namespace
