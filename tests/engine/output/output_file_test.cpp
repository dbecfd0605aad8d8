/*
 * Checks an output file through its whole life: bind a name, open, write records or text, then
 * close or release. Bytes gather in a buffer and go out in blocks of 128, so a full disk shows up
 * at a hand-over or at Close, possibly after the call that wrote the record has returned. Failures
 * arrive as EInOutError, and the tests compare its numeric code. Temporary folders and device
 * files exercise the real system, while a fake file system passed to the constructor limits space,
 * injects errors and logs the calls in order.
 */
#include "engine/output/output_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "fields/errors.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/record_support.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs `step` and gives the code of the EInOutError it threw, 0 when it threw none.
std::int32_t CodeOf(const std::function<void()>& step) {
    // Only EInOutError is turned into a code; another exception type passes through and fails the
    // calling test.
    try {
        step();
    } catch (const EInOutError& error) {
        return error.IoErrorCode;
    }
    return 0;
}

// The number has 16 bits, so a row can go up to 65535; the table below uses 65000 for five digits.
struct TRecord {
    std::uint16_t number;
    std::string sequence;
};

struct TBytesCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* Name;
    std::vector<TRecord> records;
    std::string bytes;
};

class OutputFileBytes : public testing::TestWithParam<TBytesCase> {};

} // namespace

TEST_P(OutputFileBytes, RecordsAreHeaderSequenceAndEmptyLine) {
    TTempFolder folder;
    TOutputFile output;
    output.Bind(folder / "out.txt");
    output.Open();
    for (const TRecord& record : GetParam().records)
        WriteRecord(output, record.number, record.sequence);
    // The file is read back only after Close, because short records may still sit in the buffer
    // until then.
    output.Close();
    EXPECT_EQ(ReadFile(folder / "out.txt"), GetParam().bytes);
}

// An empty sequence still gets its own line end: record 7 is its header line, an empty sequence
// line and the closing empty line, hence three CR LF pairs in a row.
INSTANTIATE_TEST_SUITE_P(
    Records, OutputFileBytes,
    testing::Values(TBytesCase{"no_record_gives_an_empty_file", {}, ""},
                    TBytesCase{"record_one", {{1, "acgt"}}, "\x3E\x31\x0D\x0A\x61\x63\x67\x74\x0D\x0A\x0D\x0A"},
                    TBytesCase{"two_records", {{1, "acgt"}, {2, "ttga"}}, ">1\r\nacgt\r\n\r\n>2\r\nttga\r\n\r\n"},
                    TBytesCase{"five_digit_number", {{65000, "a"}}, ">65000\r\na\r\n\r\n"},
                    TBytesCase{"empty_sequence", {{7, ""}}, ">7\r\n\r\n\r\n"},
                    TBytesCase{"long_line_is_never_wrapped",
                               {{1, std::string(1000, 'g')}},
                               ">1\r\n" + std::string(1000, 'g') + "\r\n\r\n"},
                    TBytesCase{"sequence_larger_than_the_buffer",
                               {{3, std::string(200000, 'u')}, {4, "ac"}},
                               ">3\r\n" + std::string(200000, 'u') + "\r\n\r\n>4\r\nac\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(OutputFile, OpenEmptiesAnExistingFile) {
    TTempFolder folder;
    WriteFile(folder / "out.txt", "old content");
    TOutputFile output;
    output.Bind(folder / "out.txt");
    output.Open();
    EXPECT_TRUE(output.IsOpen());
    output.Close();
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(ReadFile(folder / "out.txt"), "");

    // Shorter bytes over a longer file start at its beginning, with nothing of it left after them.
    WriteFile(folder / "out.txt", "old content");
    // Close keeps the bound name, so the file can be opened again without another Bind.
    output.Open();
    output.Write("new");
    output.Close();
    EXPECT_EQ(ReadFile(folder / "out.txt"), "new");
}

TEST(OutputFile, OperationsInTheWrongStateFailWithTheirCodes) {
    TTempFolder folder;
    const std::string name = folder / "out.txt";
    TOutputFile output;
    // Open without a bound name gives 102, while writing to a file that is not open gives 103,
    // whether or not a name is bound.
    EXPECT_EQ(CodeOf([&] { output.Open(); }), 102);
    EXPECT_EQ(CodeOf([&] { WriteRecord(output, 1, "acgt"); }), 103);

    output.Bind(name);
    EXPECT_EQ(CodeOf([&] { output.Close(); }), 103);
    EXPECT_FALSE(std::filesystem::exists(name)) << "Close without Open touches no file";

    output.Open();
    WriteRecord(output, 1, "acgt");
    output.Close();
    // After a good Close the file is back in the bound but closed state, so a second Close fails
    // just as one before the first Open does.
    EXPECT_EQ(CodeOf([&] { output.Close(); }), 103);
    EXPECT_EQ(CodeOf([&] { WriteRecord(output, 2, "acgt"); }), 103);
    // The refused second record must leave no trace: neither bytes on disk nor a reopened file.
    EXPECT_EQ(ReadFile(name), ">1\r\nacgt\r\n\r\n");
}

struct TOpenFailureCase {
    const char* Name;
    // Sets up the obstacle inside the test's own folder and returns the path to bind. It is a
    // function because that folder exists only once the test runs.
    std::function<std::string(const TTempFolder&)> prepare;
    std::int32_t code;
    const char* message;
};

class OutputFileOpenFailure : public testing::TestWithParam<TOpenFailureCase> {};

TEST_P(OutputFileOpenFailure, LeavesTheFileClosed) {
    TTempFolder folder;
    TOutputFile output;
    output.Bind(GetParam().prepare(folder));
    try {
        output.Open();
        // FAIL returns from the test at once, so an Open that wrongly succeeds does not go on to
        // the check after the handler.
        FAIL() << "Open succeeded";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.IoErrorCode, GetParam().code);
        EXPECT_EQ(error.Message(), GetParam().message);
    }
    // A failed Open must not leave the object half open, or later writes would be accepted without
    // a file behind them.
    EXPECT_FALSE(output.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(RealFiles, OutputFileOpenFailure,
                         testing::Values(TOpenFailureCase{"missing_folder",
                                                          [](const TTempFolder& f) { return f / "missing/out.txt"; }, 3,
                                                          "Invalid filename"},
                                         TOpenFailureCase{"folder_of_that_name",
                                                          [](const TTempFolder& f) {
                                                              // A folder already holds the name, so opening it for
                                                              // writing is refused by the system and reported as
                                                              // 5, not 3.
                                                              std::filesystem::create_directory(f / "out.txt");
                                                              return f / "out.txt";
                                                          },
                                                          5, "File access denied"},
                                         TOpenFailureCase{"file_as_folder_on_the_path",
                                                          [](const TTempFolder& f) {
                                                              // A plain file stands where the path needs a folder.
                                                              // The system reports this differently from a missing
                                                              // folder, but both map to 3.
                                                              WriteFile(f / "plain", "x");
                                                              return f / "plain/out.txt";
                                                          },
                                                          3, "Invalid filename"}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TErrnoCase {
    const char* Name;
    int error;
    std::int32_t code;
};

class IoErrorCodes : public testing::TestWithParam<TErrnoCase> {};

// Tests the mapping on its own, so errors that are hard to provoke on a real disk are covered as
// well.
TEST_P(IoErrorCodes, SystemErrorsMapToTheProgramsCodes) {
    EXPECT_EQ(IoErrorCodeFromErrno(GetParam().error), GetParam().code);
}

// Several system errors share one code, such as ENOSPC and EDQUOT with 112. Those without a code
// of their own become 1000 plus the system's number: on Linux EIO is 5 and gives 1005, EAGAIN is
// 11 and gives 1011, EFBIG is 27 and gives 1027.
INSTANTIATE_TEST_SUITE_P(
    Errors, IoErrorCodes,
    testing::Values(TErrnoCase{"missing_folder", ENOENT, 3}, TErrnoCase{"not_a_folder", ENOTDIR, 3},
                    TErrnoCase{"too_many_files", EMFILE, 4}, TErrnoCase{"too_many_in_system", ENFILE, 4},
                    TErrnoCase{"access_refused", EACCES, 5}, TErrnoCase{"not_permitted", EPERM, 5},
                    TErrnoCase{"is_a_folder", EISDIR, 5}, TErrnoCase{"read_only_file_system", EROFS, 5},
                    TErrnoCase{"held_by_another_writer", EBUSY, 32}, TErrnoCase{"output_would_block", EAGAIN, 1011},
                    TErrnoCase{"file_size_limit", EFBIG, 1027}, TErrnoCase{"disk_full", ENOSPC, 112},
                    TErrnoCase{"quota", EDQUOT, 112}, TErrnoCase{"other_errors_keep_their_own", EIO, 1005}),
    [](const auto& info) { return std::string(info.param.Name); });

// As root a read-only file takes writes, so the refusal comes through the seam.
TEST(OutputFile, RefusedAccessKeepsTheFileAndReportsAccessDenied) {
    TFakeFileSystem fileSystem;
    fileSystem.Files["ro.txt"] = "kept";
    fileSystem.OpenError = EACCES;
    TOutputFile output(fileSystem);
    output.Bind("ro.txt");
    EXPECT_EQ(CodeOf([&] { output.Open(); }), 5);
    EXPECT_FALSE(output.IsOpen());
    // Open empties an existing file only when access is granted; a refused one must leave the old
    // content alone.
    EXPECT_EQ(fileSystem.Files["ro.txt"], "kept");
}

TEST(OutputFile, FullDeviceFailsAtTheFirstHandOverAndStaysOpen) {
    TOutputFile output;
    // On Linux this device opens normally but refuses each write with ENOSPC, which makes a full
    // disk reproducible without filling one.
    output.Bind("/dev/full");
    output.Open();
    WriteRecord(output, 1, "acgt"); // still in the buffer
    try {
        // 100000 letters are more than the default buffer holds, so this call has to hand bytes
        // over and meets the full device.
        WriteRecord(output, 2, std::string(100000, 'a'));
        FAIL() << "the hand-over succeeded";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "I/O error 112");
    }
    EXPECT_TRUE(output.IsOpen());
    // If the failed bytes were kept for another try, this Close would hit the full device again
    // and throw.
    output.Close(); // nothing is pending after the failed hand-over
    EXPECT_FALSE(output.IsOpen());
}

// Here the single short record stays in the buffer, so Close itself makes the first hand-over and
// gets the error. It drops the pending bytes but keeps the file open, which is why the second
// Close has nothing to write and succeeds.
TEST(OutputFile, FailedFinalHandOverLeavesItOpenUntilTheNextClose) {
    TOutputFile output;
    output.Bind("/dev/full");
    output.Open();
    WriteRecord(output, 1, "acgt");
    EXPECT_EQ(CodeOf([&] { output.Close(); }), 112);
    EXPECT_TRUE(output.IsOpen());
    EXPECT_EQ(CodeOf([&] { output.Close(); }), 0);
    EXPECT_FALSE(output.IsOpen());
}

TEST(OutputFile, DiskThatFillsKeepsWhatWasHandedOverBefore) {
    TFakeFileSystem fileSystem;
    fileSystem.FreeBytes = 200;
    // The second argument is the buffer size in blocks; one block is 128 bytes, so the disk fills
    // during an early hand-over.
    TOutputFile output(fileSystem, 1);
    output.Bind("out.txt");
    output.Open();
    WriteRecord(output, 1, "acgt");
    const std::string sequence(300, 'c');
    EXPECT_EQ(CodeOf([&] { WriteRecord(output, 2, sequence); }), 112);
    // Stops after the letters because the cut falls among them: 12 bytes of record 1 and 4 of the
    // second header leave room for 184 of the 300 letters. Nothing is trimmed here, since the file
    // has not been released.
    const std::string expected = ">1\r\nacgt\r\n\r\n>2\r\n" + sequence;
    EXPECT_EQ(fileSystem.Files["out.txt"], expected.substr(0, 200));
    EXPECT_TRUE(output.IsOpen());
}

// A disk that fills part-way through the records, wherever it fills: the failure carries the
// system's error number, and the file released after it holds exactly the records that reached
// it whole, which it counts; the record that was cut is cut off.
struct TFillCase {
    const char* Name;
    std::size_t FreeBytes;
    std::size_t Blocks; // of the output file's buffer
};

// Records of 12 bytes (">1" CR LF, 4 letters, CR LF CR LF) and more, numbered 1..30.
const TFillCase kFillCases[] = {
    {"nothing_fits", 0, 1},
    {"inside_the_first_header", 1, 1},
    {"at_the_first_record_end", 12, 1},
    {"inside_a_record_of_a_later_block", 200, 1},
    {"inside_a_large_buffer", 300, 8},
    {"after_several_hand_overs", 1000, 2},
};

class OutputFileFills : public testing::TestWithParam<TFillCase> {};

TEST_P(OutputFileFills, ReleaseKeepsAndCountsTheWholeRecords) {
    const TFillCase& c = GetParam();
    TFakeFileSystem fileSystem;
    fileSystem.FreeBytes = c.FreeBytes;
    TOutputFile output(fileSystem, c.Blocks);
    output.Bind("out.txt");
    output.Open();
    std::string all;
    std::vector<std::size_t> ends;
    int systemError = 0;
    try {
        // Record n takes 4n + 7 bytes plus its digits, so the 30 records come to 2121 bytes. That
        // exceeds the largest FreeBytes in the table, so each case runs out of space.
        for (std::uint16_t number = 1; number <= 30; ++number) {
            const std::string sequence(4u * number, 'g');
            all.append(">").append(std::to_string(number)).append("\r\n").append(sequence).append("\r\n\r\n");
            // Noted before the write, so that the expected text and the record ends include the
            // record whose write throws.
            ends.push_back(all.size());
            WriteRecord(output, number, sequence);
        }
        output.Close();
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.IoErrorCode, 112);
        systemError = error.SystemError;
    }
    // Stays 0 when nothing was thrown, so this also proves that the disk did fill.
    EXPECT_EQ(systemError, ENOSPC);
    output.ReleaseWholeRecords();
    // Counts the record ends at or below the free space. With 200 bytes the ends run 12, 28, 48,
    // 72, 100, 132, 168, 208, so 7 records are whole and the file keeps 168 bytes. upper_bound
    // also counts an end equal to the limit: 12 free bytes keep record 1.
    const std::size_t whole =
        static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), c.FreeBytes) - ends.begin());
    EXPECT_EQ(output.WholeRecords(), whole);
    // Record numbers start at 1, which leaves 0 free to mean that no record is whole.
    EXPECT_EQ(output.FirstWholeRecord(), whole == 0 ? 0u : 1u);
    EXPECT_EQ(fileSystem.Files["out.txt"], all.substr(0, whole == 0 ? 0 : ends[whole - 1]));
}

INSTANTIATE_TEST_SUITE_P(Fills, OutputFileFills, testing::ValuesIn(kFillCases),
                         [](const testing::TestParamInfo<TFillCase>& info) { return std::string(info.param.Name); });

// A record whose end fills the buffer goes out with the buffer before its end is known; it is
// whole all the same when the file is let go with only its whole records.
struct TExactFitCase {
    const char* Name;
    // 120 letters and 8 other bytes make 128, exactly one block; 248 and 8 make 256, exactly two.
    std::size_t Letters; // 4 bytes of header and 4 of ends around them
    bool BindAnotherName;
};

const TExactFitCase kExactFitCases[] = {
    {"one_buffer_then_bind", 120, true},
    {"one_buffer_then_release", 120, false},
    {"two_buffers_then_bind", 248, true},
    {"two_buffers_then_release", 248, false},
};

class OutputFileExactFit : public testing::TestWithParam<TExactFitCase> {};

TEST_P(OutputFileExactFit, RecordEndingAtTheBufferEndStaysWhole) {
    const TExactFitCase& c = GetParam();
    TFakeFileSystem fileSystem;
    TOutputFile output(fileSystem, 1);
    output.Bind("out.txt");
    output.Open();
    const std::string sequence(c.Letters, 'c');
    WriteRecord(output, 1, sequence);
    EXPECT_EQ(output.WholeRecords(), 1u);
    // Binding another name lets the old file go too, so both ways out must keep the record that
    // ends on the block boundary.
    if (c.BindAnotherName)
        output.Bind("next.txt");
    else
        output.ReleaseWholeRecords();
    EXPECT_EQ(fileSystem.Files["out.txt"], ">1\r\n" + sequence + "\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(ExactFits, OutputFileExactFit, testing::ValuesIn(kExactFitCases),
                         [](const testing::TestParamInfo<TExactFitCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(OutputFile, BytesReachTheSystemOnlyInWholeBlocksUntilClose) {
    TFakeFileSystem fileSystem;
    TOutputFile output(fileSystem, 1);
    output.Bind("out.txt");
    output.Open();
    output.Write(std::string(108, 'a')); // below one block
    EXPECT_EQ(fileSystem.Files["out.txt"].size(), 0u);
    // Now 516 bytes: four whole blocks, in one call, most of them straight from the text.
    output.Write(std::string(408, 'a'));
    // 108 + 408 = 516 bytes, of which 4 × 128 = 512 go out now; the last 4 wait for Close.
    EXPECT_EQ(fileSystem.Files["out.txt"].size(), 512u);
    output.Close();
    EXPECT_EQ(fileSystem.Files["out.txt"].size(), 516u);
    EXPECT_EQ(fileSystem.Calls, (std::vector<std::string>{"open out.txt", "write 512", "write 4", "close out.txt"}));
}

// The full buffer and every whole block of a larger text go out in one call, straight from the
// text; only its last part block is copied.
TEST(OutputFile, LargeTextsGoOutInOneCallFromTheirOwnMemory) {
    TFakeFileSystem fileSystem;
    TOutputFile output(fileSystem);
    output.Bind("out.txt");
    output.Open();
    const std::string large(200000, 'u');
    output.Write("ab");
    output.Write(large);
    output.Write("cd");
    output.Close();
    EXPECT_EQ(fileSystem.Files["out.txt"], "ab" + large + "cd");
    // "ab" and the large text make 200002 bytes, or 1562 blocks of 128 (199936) with 66 left over.
    // "cd" joins those, so Close writes 68.
    EXPECT_EQ(fileSystem.Calls,
              (std::vector<std::string>{"open out.txt", "write 199936", "write 68", "close out.txt"}));
}

TEST(OutputFile, OpenOnAnOpenFileFinishesItFirst) {
    TFakeFileSystem fileSystem;
    TOutputFile output(fileSystem);
    output.Bind("out.txt");
    output.Open();
    WriteRecord(output, 1, "acgt");
    // The 12 pending bytes must be written and the file closed before it is opened again; the new
    // Open then empties it, so the record is gone at the end.
    output.Open();
    EXPECT_TRUE(output.IsOpen());
    EXPECT_EQ(fileSystem.Calls,
              (std::vector<std::string>{"open out.txt", "write 12", "close out.txt", "open out.txt"}));
    EXPECT_EQ(fileSystem.Files["out.txt"], "");
}

TEST(OutputFile, BindOnAnOpenFileFinishesAndReleasesIt) {
    TTempFolder folder;
    TOutputFile output;
    output.Bind(folder / "first.txt");
    output.Open();
    WriteRecord(output, 1, "acgt");
    output.Bind(folder / "second.txt");
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(ReadFile(folder / "first.txt"), ">1\r\nacgt\r\n\r\n");
    // Released: another writer may have it now.
    TOutputFile other;
    other.Bind(folder / "first.txt");
    // Would fail with 32 if the first object still held its lock after being bound to another
    // name.
    EXPECT_NO_THROW(other.Open());
}

TEST(OutputFile, SecondWriterIsRefusedWhileReadersStillRead) {
    TTempFolder folder;
    const std::string name = folder / "shared.txt";
    TOutputFile first;
    first.Bind(name);
    first.Open();
    WriteRecord(first, 1, std::string(70000, 'a')); // past the buffer: on disk now

    // The first writer is still open here, so the second is refused with 32, the code for a file
    // held by another writer.
    TOutputFile second;
    second.Bind(name);
    try {
        second.Open();
        FAIL() << "a second writer got the file";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.IoErrorCode, 32);
        EXPECT_EQ(error.Message(), "I/O error 32");
    }
    EXPECT_FALSE(second.IsOpen());

    std::ifstream reader(name, std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    std::string start(6, '\0');
    reader.read(start.data(), 6);
    // The lock has to be won before the file is emptied; in the other order a refused writer would
    // already have destroyed the first one's bytes.
    EXPECT_EQ(start, ">1\r\naa") << "the refused writer emptied the file";

    first.Close();
    EXPECT_NO_THROW(second.Open()) << "the lock outlived the file";
}

// Both writers are open at the same time, which on an ordinary file would end in 32; a device is
// not held by one writer alone.
TEST(OutputFile, DevicesAreSharedByEveryWriter) {
    TOutputFile first;
    TOutputFile second;
    first.Bind("/dev/null");
    second.Bind("/dev/null");
    first.Open();
    EXPECT_NO_THROW(second.Open());
}

namespace {

struct TLockCase {
    const char* Name;
    // Stands in for the system's lock call and gives its error number as the return value.
    TLockCall lock;
    std::int32_t code; // of Open; 0 when the file is written
};

class OutputFileLock : public testing::TestWithParam<TLockCase> {};

} // namespace

// Some network and FUSE mounts have no locks; a lock that another writer holds still refuses.
TEST_P(OutputFileLock, FileSystemsWithoutLocksAreWrittenWithoutOne) {
    TTempFolder folder;
    // Declared before the output file so that it is destroyed after it.
    const std::unique_ptr<TFileSystem> fileSystem = MakeSystemFileSystem(GetParam().lock);
    TOutputFile output(*fileSystem);
    output.Bind(folder / "out.txt");
    EXPECT_EQ(CodeOf([&] { output.Open(); }), GetParam().code);
    // The refused case ends here, as there is no open file to write to.
    if (GetParam().code != 0)
        return;
    WriteRecord(output, 1, "acgt");
    output.Close();
    EXPECT_EQ(ReadFile(folder / "out.txt"), ">1\r\nacgt\r\n\r\n");
}

// ENOLCK and EOPNOTSUPP mean that locking is unavailable, and Open goes on without a lock. EAGAIN
// from the lock call gives 32, although the general mapping turns the same error into 1011; the
// meaning depends on which call failed.
INSTANTIATE_TEST_SUITE_P(Locks, OutputFileLock,
                         testing::Values(TLockCase{"no_lock_support", [](int) { return ENOLCK; }, 0},
                                         TLockCase{"lock_not_supported", [](int) { return EOPNOTSUPP; }, 0},
                                         TLockCase{"held_by_another_writer", [](int) { return EAGAIN; }, 32}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(OutputFile, BindReportsAFailedReleaseAfterBindingTheNewName) {
    TFakeFileSystem fileSystem;
    TOutputFile output(fileSystem);
    output.Bind("old.txt");
    output.Open();
    WriteRecord(output, 1, "acgt");
    fileSystem.CloseError = EIO;
    // The pending record is written first and only the close fails, so the old file is complete
    // even though Bind throws.
    EXPECT_EQ(CodeOf([&] { output.Bind("new.txt"); }), 1005);
    // The error concerns the old file alone; the new name is in place and can be opened
    // afterwards.
    EXPECT_EQ(output.Name(), "new.txt");
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(fileSystem.Files["old.txt"], ">1\r\nacgt\r\n\r\n");
}

TEST(OutputFile, FinishReleasesAFileLeftOpenAndReportsItsFailure) {
    TFakeFileSystem fileSystem;
    TOutputFile output(fileSystem);
    output.Bind("out.txt");
    // Unlike Close, which gives 103 on a file that is not open, Finish accepts that state quietly.
    EXPECT_NO_THROW(output.Finish()) << "nothing to finish";
    output.Open();
    WriteRecord(output, 1, "acgt");
    fileSystem.CloseError = EIO;
    EXPECT_EQ(CodeOf([&] { output.Finish(); }), 1005);
    // A failed close still leaves the file released, whereas a failed write at Close leaves it
    // open.
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(fileSystem.Files["out.txt"], ">1\r\nacgt\r\n\r\n");
}
