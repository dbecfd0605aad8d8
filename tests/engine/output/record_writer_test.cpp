/*
 * Compares WriteGeneratedRecord with the plain way of building the whole sequence first and
 * writing it afterwards. The file's bytes, the generator's state and the number of notifications
 * must agree, at lengths around a notification and with different buffer sizes. The later tests
 * disturb the output while a record is under way, through a full disk or, from inside the
 * notification callback, through rebinding, reopening and nested runs. They check which letters
 * reach the file and that the generator ends where the record's draws leave it.
 */
#include "engine/output/record_writer.h"

#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

#include "engine/run/generation_run.h"
#include "fields/errors.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/record_support.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"

namespace {

struct TWriterCase {
    const char* Name;
    std::uint32_t length;
    std::size_t blocks;
};

// What the record must hold and leave: the whole sequence built first, then written.
struct TReference {
    std::string bytes;
    std::uint32_t state;
    int notifications = 0;
};

// Seeds a source of its own, so that a test can repeat the same draws with another source seeded
// alike. The frame is the CRLF form with a blank line after the sequence.
TReference BuildThenWrite(const TPool& pool, std::uint16_t number, std::uint32_t length, std::uint32_t seed) {
    TRandomSource source;
    source.Seed(seed);
    TReference reference;
    const std::string sequence = BuildSequence(pool, length, source, [&] { ++reference.notifications; });
    reference.bytes.append(">").append(std::to_string(number)).append("\r\n");
    reference.bytes.append(sequence).append("\r\n\r\n");
    reference.state = source.State();
    return reference;
}

// The fixed seed and the separate source give the same pool at each call, and the pool's draws
// don't touch the state under test.
TPool SomePool() {
    TRandomSource source;
    source.Seed(42);
    return BuildPool({40, 30, 20, 10}, false, source);
}

class RecordWriterMatchesBuildThenWrite : public testing::TestWithParam<TWriterCase> {};

} // namespace

TEST_P(RecordWriterMatchesBuildThenWrite, SameBytesDrawsAndNotifications) {
    const TPool pool = SomePool();
    for (std::uint32_t seed : {0u, 0x9E3779B9u}) {
        const TReference reference = BuildThenWrite(pool, 12, GetParam().length, seed);
        TFakeFileSystem fileSystem;
        TOutputFile output(fileSystem, GetParam().blocks);
        output.Bind("out.txt");
        output.Open();
        TRandomSource source;
        source.Seed(seed);
        int notifications = 0;
        WriteGeneratedRecord(output, 12, pool, GetParam().length, source, [&] { ++notifications; });
        // Close comes before the comparison so that letters still in the buffer count as well.
        output.Close();
        EXPECT_EQ(fileSystem.Files["out.txt"], reference.bytes) << "seed " << seed;
        EXPECT_EQ(source.State(), reference.state) << "seed " << seed;
        EXPECT_EQ(notifications, reference.notifications) << "seed " << seed;
    }
}

// A notification falls at each 1000th letter, so 999, 1000 and 1001 sit around the first one.
INSTANTIATE_TEST_SUITE_P(Lengths, RecordWriterMatchesBuildThenWrite,
                         testing::Values(TWriterCase{"empty", 0, 512}, TWriterCase{"one_letter", 1, 512},
                                         TWriterCase{"below_a_notification", 999, 512},
                                         TWriterCase{"at_a_notification", 1000, 512},
                                         TWriterCase{"past_a_notification", 1001, 512},
                                         TWriterCase{"many_buffers", 200001, 512},
                                         TWriterCase{"one_block_buffer", 4097, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

struct TFailureCase {
    const char* Name;
    std::uint32_t Length;
    std::size_t FreeBytes;       // that the disk takes
    bool TakenAwayAtFirstNotify; // the file bound to another name inside the first notification
    // Expected IoErrorCode: 112 for a full disk, 103 for a file that is not open.
    std::int32_t Code;
    bool StaysOpen;
};

class RecordWriterFailure : public testing::TestWithParam<TFailureCase> {};

} // namespace

TEST_P(RecordWriterFailure, EveryDrawIsMadeBeforeTheError) {
    const TFailureCase& c = GetParam();
    const TPool pool = SomePool();
    const TReference reference = BuildThenWrite(pool, 1, c.Length, 3);
    TFakeFileSystem fileSystem;
    fileSystem.FreeBytes = c.FreeBytes;
    TOutputFile output(fileSystem);
    output.Bind("first.txt");
    output.Open();
    TRandomSource source;
    source.Seed(3);
    int notifications = 0;
    // A try block rather than EXPECT_THROW, because the code inside the error is checked too.
    try {
        WriteGeneratedRecord(output, 1, pool, c.Length, source, [&] {
            // Binding another name leaves the output not open under the running record, which then
            // has to fail with 103.
            if (++notifications == 1 && c.TakenAwayAtFirstNotify)
                output.Bind("second.txt");
        });
        FAIL() << "the record was written";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.IoErrorCode, c.Code);
    }
    // The failure must not cut the draws short: whatever is drawn later from this source would
    // otherwise depend on whether this record could be written.
    EXPECT_EQ(source.State(), reference.state);
    EXPECT_EQ(notifications, reference.notifications);
    EXPECT_EQ(output.IsOpen(), c.StaysOpen);
}

INSTANTIATE_TEST_SUITE_P(Failures, RecordWriterFailure,
                         testing::Values(TFailureCase{"disk_full", 150000, 0, false, 112, true},
                                         TFailureCase{"file_taken_away_fails_as_not_open", 3000,
                                                      static_cast<std::size_t>(-1), true, 103, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Only a nested run that failed leaves the file open again; the record then goes into that
// file whole, as if it had been built before any of it was written.
TEST(RecordWriter, FileOpenedAnewDuringTheRecordGetsTheWholeRecord) {
    const TPool pool = SomePool();
    const TReference reference = BuildThenWrite(pool, 1, 2500, 11);
    TFakeFileSystem fileSystem;
    TOutputFile output(fileSystem, 1);
    output.Bind("out.txt");
    output.Open();
    TRandomSource source;
    source.Seed(11);
    int notifications = 0;
    WriteGeneratedRecord(output, 1, pool, 2500, source, [&] {
        // The second notification comes after 2000 of the 2500 letters. Those belong to the
        // earlier opening of the file, so they have to appear again after record 9.
        if (++notifications == 2) {
            output.Open();
            WriteRecord(output, 9, "x");
        }
    });
    output.Close();
    EXPECT_EQ(fileSystem.Files["out.txt"], ">9\r\nx\r\n\r\n" + reference.bytes);
    EXPECT_EQ(source.State(), reference.state);
}

// Start pressed twice inside one record: at its 1000th letter a nested run that completes, at
// its 2000th one that fails and leaves its file open. The record then goes into that file with
// exactly the letters that were drawn for it, each stretch after the nested run's draws.
TEST(RecordWriter, RecordWrittenAgainHoldsTheLettersDrawnAroundTwoNestedRuns) {
    TTempFolder folder;
    const std::string name = folder / "out.txt";
    const TPool pool = SomePool();
    TOutputFile output;
    output.Bind(name);
    output.Open();
    TRandomSource source;
    source.Seed(21);
    // Entry i is the generator as it stood before stretch i of 1000 letters; the copies don't move
    // when the source draws on.
    std::vector<TRandomSource> stretchStarts{source};
    int notifications = 0;
    WriteGeneratedRecord(output, 7, pool, 3000, source, [&] {
        ++notifications;
        TRecordingHost nested;
        nested.FileName = name;
        nested.Fields[pfLength] = "10";
        if (notifications == 1) {
            // The nested run shares the file and the generator with the record in progress, so it
            // takes over the file and moves the state on.
            RunGeneration(nested, output, source);
        } else if (notifications == 2) {
            nested.Fields[pfCount] = "2";
            // The exception at the second service call stops the nested run midway, with the file
            // still open as asserted below.
            nested.OnServiceEvents = [&] {
                if (nested.ServiceCalls == 2)
                    throw std::bad_alloc();
            };
            EXPECT_THROW(RunGeneration(nested, output, source), std::bad_alloc);
            ASSERT_TRUE(output.IsOpen());
        }
        // Copied after the nested run, so that the run's own draws are left out of the record's
        // letters.
        stretchStarts.push_back(source);
    });
    output.Close();

    std::string letters;
    // Each stretch is drawn anew from its saved start. Entry 3, taken at the 3000th letter, isn't
    // used here and remains as the expected final state.
    for (std::size_t i = 0; i < 3; ++i)
        letters += BuildSequence(pool, 1000, stretchStarts[i], [] {});
    const std::string content = ReadFile(name);
    const std::string record = ">7\r\n" + letters + "\r\n\r\n";
    // The sizes are unsigned: without this check a short file would make the subtraction below
    // wrap around.
    ASSERT_GE(content.size(), record.size());
    EXPECT_EQ(content.substr(0, 4), ">1\r\n") << "the failed nested run's record comes first";
    EXPECT_EQ(content.substr(content.size() - record.size()), record);
    EXPECT_EQ(source.State(), stretchStarts[3].State());
}
