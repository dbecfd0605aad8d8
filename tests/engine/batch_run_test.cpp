/*
 * Holds RunBatch to the interactive RunGeneration and to itself. RunWith gives either of them a
 * fresh folder, host, output and seeded source, then gathers file, log, fields and end state into
 * one TOutcome, so the table test can compare two runs part by part. BatchSlices makes parts of
 * one fixed-seed run by first record and count, and checks that they join into the whole, start
 * from the right state and keep numbering past 65535. The last test writes to a full device and
 * expects the error to come out of RunBatch.
 */
#include "engine/run/batch_run.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/random/random_jump.h"
#include "engine/run/generation_run.h"
#include "fields/errors.h"
#include "record_support.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"

namespace {

struct TRunCase {
    const char* Name;
    std::array<const char*, 4> Percent;
    bool Rna;
    std::uint32_t Length;
    std::uint32_t Count;
    std::uint32_t Seed;
    // Last and defaulted, so that only the row without a file has to spell it out.
    bool FileChosen = true;
};

// What a run did: the file, what the host saw (service calls in their place) and the state left.
struct TOutcome {
    std::string Bytes;
    bool FileExists = false;
    std::vector<std::string> Log;
    std::array<std::string, 6> Fields;
    std::uint32_t State = 0;
};

// Calls `run` once and collects what it left. The file is read while `output` is still alive, so
// the bytes compared are those the run itself has written out, not any that a destructor would
// add.
template <typename TRun> TOutcome RunWith(const TRunCase& c, TRun run) {
    TTempFolder folder;
    TRecordingHost host;
    host.SetPercents(c.Percent[0], c.Percent[1], c.Percent[2], c.Percent[3]);
    host.Fields[pfLength] = std::to_string(c.Length);
    host.Fields[pfCount] = std::to_string(c.Count);
    host.Rna = c.Rna;
    host.OnServiceEvents = [&host] { host.Log.push_back("service"); };
    TOutputFile output;
    // Without a chosen file the output stays unbound and the path below is only looked at, so a
    // run that created out.txt anyway would show in FileExists.
    if (c.FileChosen) {
        host.FileName = folder / "out.txt";
        output.Bind(host.FileName);
    }
    TRandomSource source;
    source.Seed(c.Seed);
    run(host, output, source);
    TOutcome outcome;
    outcome.FileExists = std::filesystem::exists(folder / "out.txt");
    outcome.Bytes = ReadWholeFile(folder / "out.txt");
    outcome.Log = host.Log;
    outcome.Fields = host.Fields;
    outcome.State = source.State();
    return outcome;
}

class BatchRun : public testing::TestWithParam<TRunCase> {};

// For the same values the batch run is the interactive run: the same bytes, the same messages,
// field changes and service calls in the same order, the same state left behind.
TEST_P(BatchRun, IsTheInteractiveRun) {
    const TRunCase& c = GetParam();
    const TOutcome interactive = RunWith(
        c, [](TRunHost& host, TOutputFile& output, TRandomSource& source) { RunGeneration(host, output, source); });
    // The numbers given in TBatchValues are the ones RunWith has put in the host's fields, so both
    // runs work from the same input. FirstRecord and Layout keep their defaults, because the
    // interactive run is given neither.
    const TOutcome batch = RunWith(c, [&c](TRunHost& host, TOutputFile& output, TRandomSource& source) {
        TBatchValues values;
        values.Length = c.Length;
        values.Count = c.Count;
        RunBatch(host, values, output, source);
    });
    EXPECT_EQ(batch.FileExists, interactive.FileExists);
    EXPECT_EQ(batch.Bytes, interactive.Bytes);
    EXPECT_EQ(batch.Log, interactive.Log);
    EXPECT_EQ(batch.Fields, interactive.Fields);
    EXPECT_EQ(batch.State, interactive.State);
}

// A row holds input only; the expected result is whatever the interactive run does with it. The
// percents need not add up to 100: 40+30+20+20 gives 110 and 25+25+25+15 gives 90, and both runs
// must treat such a sum alike.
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

// GoogleTest builds the test names from these, so a row's name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BatchRun, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<TRunCase>& info) { return std::string(info.param.Name); });

// Each call of Slice seeds a new source with kSeed, whatever `first` is, so RunBatch itself has to
// bring the source to the slice's first record. No percents are set here: the slices use the
// composition that TRecordingHost starts with, which the late slice test expects to be 25 each,
// without RNA.
class BatchSlices : public testing::Test {
protected:
    // Records first..first+count-1 of the run from `seed`; the state left in `state`.
    std::string Slice(std::uint32_t first, std::uint32_t count, const TRecordLayout& layout = {},
                      std::uint32_t* state = nullptr) {
        TTempFolder folder;
        TRecordingHost host;
        host.FileName = folder / "out.txt";
        TOutputFile output;
        output.Bind(host.FileName);
        TRandomSource source;
        source.Seed(kSeed);
        TBatchValues values;
        values.Length = kLength;
        values.Count = count;
        values.FirstRecord = first;
        values.Layout = layout;
        RunBatch(host, values, output, source);
        if (state != nullptr)
            *state = source.State();
        return ReadWholeFile(host.FileName);
    }

    static constexpr std::uint32_t kSeed = 2024;
    static constexpr std::uint32_t kLength = 150;
};

TEST_F(BatchSlices, JoinedInOrderMakeTheWholeRun) {
    for (const TRecordLayout& layout : {TRecordLayout{}, FastaLayout()}) {
        std::uint32_t wholeState = 0;
        const std::string whole = Slice(1, 10, layout, &wholeState);
        std::uint32_t lastState = 0;
        // Records 1, 2 to 8, and 9 to 10: the second argument is a count, not a last record.
        EXPECT_EQ(Slice(1, 1, layout) + Slice(2, 7, layout) + Slice(9, 2, layout, &lastState), whole);
        EXPECT_EQ(Slice(1, 9, layout) + Slice(10, 1, layout), whole);
        // A slice leaves the source where the whole run to its last record would.
        EXPECT_EQ(lastState, wholeState);
    }
}

TEST_F(BatchSlices, LateSliceStartsFromTheJumpedState) {
    // Record 60000 of a run from the seed starts after 59999 records of 250 draws each.
    TRandomSource source;
    // That is 59999 * 250 = 14999750 draws, skipped in one jump. The pool is built before the
    // letters and from the same source, so swapping the next two calls would change the expected
    // text.
    source.Seed(StateAfter(kSeed, std::uint64_t{59999} * DrawsPerRecord(kLength)));
    const TPool pool = BuildPool({25, 25, 25, 25}, false, source);
    const std::string letters = BuildSequence(pool, kLength, source, [] {});
    EXPECT_EQ(Slice(60000, 1), ">60000\r\n" + letters + "\r\n\r\n");
}

// The three records are 65535, 65536 and 65537; a number held in 16 bits would go on with 0 and 1.
// Searching for the blank line before a header as well ties the number to the start of a record.
TEST_F(BatchSlices, NumbersGoOnPastSixteenBits) {
    const std::string slice = Slice(65535, 3);
    EXPECT_EQ(slice.find(">65535\r\n"), 0u);
    EXPECT_NE(slice.find("\r\n\r\n>65536\r\n"), std::string::npos);
    EXPECT_NE(slice.find("\r\n\r\n>65537\r\n"), std::string::npos);
}

// On Linux /dev/full can be opened but fails writes for lack of space, so Bind succeeds and the
// error arises within RunBatch. The run asks for 10 * 100000 letters, a million in all.
TEST(BatchRunFailure, WriteFailureEndsTheRunWithItsError) {
    TRecordingHost host;
    host.FileName = "/dev/full";
    TOutputFile output;
    output.Bind(host.FileName);
    TRandomSource source;
    TBatchValues values;
    values.Length = 100000;
    values.Count = 10;
    EXPECT_THROW(RunBatch(host, values, output, source), EInOutError);
    // The error leaves the output open, so closing it remains with the owner of `output`.
    EXPECT_TRUE(output.IsOpen());
}

} // namespace
