#include "engine/run/parallel_run.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/output/file_system.h"
#include "engine/run/batch_run.h"
#include "fields/errors.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/recording_host.h"

namespace {

struct TThreadCase {
    const char* Name;
    std::uint32_t Length;
    std::uint32_t Count;
    std::uint32_t FirstRecord;
    TRecordLayout Layout;
    // Small buffers cut short records into pieces, so that pieces meet every case.
    std::size_t WorkBytes = kDefaultWorkBytes;
    TComposition Composition{25, 25, 25, 25};
    bool Rna = false;
    std::uint32_t RecordStep = 1;
};

void PrintTo(const TThreadCase& row, std::ostream* os) {
    *os << row.Name;
}

TRecordLayout Wrapped(std::uint32_t width, bool fasta = true) {
    TRecordLayout layout = fasta ? FastaLayout() : TRecordLayout{};
    layout.Width = width;
    return layout;
}

TRecordLayout UpperWithPrefix() {
    TRecordLayout layout;
    layout.Upper = true;
    layout.Prefix = "read";
    return layout;
}

TRecordLayout Fastq(std::string suffix = "", char quality = 'I') {
    TRecordLayout layout = FastqLayout(quality);
    layout.Suffix = std::move(suffix);
    layout.Prefix = "r";
    return layout;
}

// A header longer than a thread's work: only the first piece of a record holds it.
TRecordLayout LongPrefix() {
    TRecordLayout layout = FastaLayout();
    layout.Prefix.assign(5000, 'r');
    return layout;
}

// What a run left: the file, the host's messages, statuses, field changes and run events, the last
// progress it reported and the state.
struct TOutcome {
    std::string Bytes;
    std::vector<std::string> Log;
    TRunProgress LastProgress;
    std::uint32_t State = 0;
};

TOutcome RunWith(const TThreadCase& c, std::uint32_t threads, TDrawPath path, TByteStage* stage = nullptr,
                 std::optional<TTurnWait> wait = std::nullopt) {
    TFakeFileSystem fileSystem;
    TRecordingHost host;
    host.LogEvents = true;
    host.FileName = "out.txt";
    TOutputFile output(fileSystem);
    output.Bind(host.FileName);
    TRandomSource source;
    source.Seed(4711);
    TRunDescription values = DescribeUniformRun(PoolLetters(c.Composition, c.Rna), c.Length, c.Count, c.FirstRecord);
    values.Layout = c.Layout;
    values.Threads = threads;
    values.DrawPath = path;
    values.WorkBytes = c.WorkBytes;
    values.TurnWait = wait;
    values.RecordStep = c.RecordStep;
    RunBatch(host, values, output, source, stage);
    return {fileSystem.Files["out.txt"], host.Log, host.Progresses.back(), source.State()};
}

class ParallelRun : public testing::TestWithParam<TThreadCase> {};

// Every number of threads on every draw path this processor has, with either way of waiting for
// the turn, gives the single-thread run's bytes, messages and field changes, its last progress
// and its final state. (Its ServiceEvents and progress calls come as the calling thread writes:
// batch_run_test.)
TEST_P(ParallelRun, IsTheSingleThreadRun) {
    const TThreadCase& c = GetParam();
    const TOutcome single = RunWith(c, 1, FastestDrawPath());
    ASSERT_EQ(
        single.Bytes.size(), c.Count == 0 ? 0 : [&] {
            std::uint64_t size = 0;
            for (std::uint64_t n = c.FirstRecord; n < std::uint64_t{c.FirstRecord} + c.Count; ++n)
                size += c.Layout.RecordSize(static_cast<std::uint32_t>(n), c.Length);
            return size;
        }());
    for (const TDrawPath path : AvailableDrawPaths()) {
        for (const std::uint32_t threads : {1u, 2u, 3u, 8u}) {
            for (const TTurnWait wait : {twSpinFirst, twSleep}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, path " << static_cast<int>(path)
                                                << (wait == twSleep ? ", sleeping" : ", spinning"));
                const TOutcome parallel = RunWith(c, threads, path, nullptr, wait);
                EXPECT_EQ(parallel.Bytes, single.Bytes);
                EXPECT_EQ(parallel.Log, single.Log);
                EXPECT_EQ(parallel.LastProgress, single.LastProgress);
                EXPECT_EQ(parallel.State, single.State);
            }
        }
    }
}

// A stage that passes the bytes on as they are, and notes every part whose offset is not where
// the parts before it end.
class TOffsetCheck final : public TByteStage {
public:
    struct TPart final : TWork {
        std::uint64_t Offset = 0;
        std::string_view Bytes;
    };
    std::unique_ptr<TWork> NewWork() override { return std::make_unique<TPart>(); }
    void Prepare(TWork& work, std::uint64_t offset, std::string_view bytes) override {
        static_cast<TPart&>(work).Offset = offset;
        static_cast<TPart&>(work).Bytes = bytes;
    }
    void Pass(TWork& work, TOutputFile& output) override {
        const auto& part = static_cast<TPart&>(work);
        if (part.Offset != Passed)
            ++Misplaced;
        Passed += part.Bytes.size();
        output.Write(part.Bytes);
    }
    void Finish(TOutputFile&) override { ++Finished; }

    std::uint64_t Passed = 0;
    int Misplaced = 0;
    int Finished = 0;
};

class ParallelRunStage : public testing::TestWithParam<TThreadCase> {};

// A stage is told where each part starts in the run's bytes, before the part's turn, and the
// parts come to it in order, whatever the cut.
TEST_P(ParallelRunStage, PartsComeInOrderWithTheirOffsets) {
    const TThreadCase& c = GetParam();
    const TOutcome plain = RunWith(c, 1, FastestDrawPath());
    for (const std::uint32_t threads : {1u, 3u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        TOffsetCheck stage;
        EXPECT_EQ(RunWith(c, threads, FastestDrawPath(), &stage).Bytes, plain.Bytes);
        EXPECT_EQ(stage.Misplaced, 0);
        EXPECT_EQ(stage.Passed, plain.Bytes.size());
        EXPECT_EQ(stage.Finished, 1);
    }
}

const TThreadCase kThreadCases[] = {
    {"short_records_in_groups", 100, 2000, 1, {}, 4096},
    {"records_of_the_default_buffer", 3000, 1000, 1, {}},
    {"long_record_split_across_threads", 25000, 3, 1, {}, 4096},
    {"long_record_in_default_pieces", 3000000, 1, 1, {}},
    {"fasta_pieces_start_mid_line", 25000, 3, 1, FastaLayout(), 4096},
    {"fasta_long_record_in_default_pieces", 3000000, 1, 1, FastaLayout()},
    {"width_one_cr_lf_with_blank_lines", 3000, 4, 1, Wrapped(1, false), 1000},
    {"pieces_of_whole_lines", 5000, 5, 1, Wrapped(4092), 4099},
    {"pieces_of_one_letter", 40, 3, 1, Wrapped(7), 1},
    {"slice_from_late_record", 150, 500, 60000, FastaLayout(), 4096},
    {"slice_of_long_records", 25000, 3, 7, Wrapped(70, false), 4096},
    {"numbers_past_sixteen_bits", 100, 40, 65530, {}, 512},
    {"upper_with_prefix", 2500, 30, 1, UpperWithPrefix(), 4096},
    {"header_longer_than_the_work_size", 20000, 3, 1, LongPrefix(), 4096},
    {"skewed_rna", 999, 50, 1, {}, 4096, {30, 30, 20, 20}, true},
    {"fewer_items_than_threads", 10, 2, 1, {}},
    {"count_zero_empties_the_file", 100, 0, 1, {}},
    {"fastq_short_records_in_groups", 150, 2000, 1, Fastq(), 4096},
    // The qualities of a long read are pieces of their own after its letters.
    {"fastq_long_record_split_across_threads", 25000, 3, 1, Fastq(), 4096},
    {"fastq_pieces_of_one_letter", 40, 3, 1, Fastq(), 1},
    {"fastq_slice_from_late_record", 150, 500, 60000, Fastq("", '#'), 4096},
    {"fastq_mates_of_pairs", 150, 700, 3, Fastq("/2"), 4096, {25, 25, 25, 25}, false, 2},
    {"fastq_long_mates_in_pieces", 25000, 3, 2, Fastq("/1"), 4096, {25, 25, 25, 25}, false, 2},
};

INSTANTIATE_TEST_SUITE_P(Table, ParallelRun, testing::ValuesIn(kThreadCases),
                         [](const testing::TestParamInfo<TThreadCase>& info) { return std::string(info.param.Name); });
INSTANTIATE_TEST_SUITE_P(Table, ParallelRunStage, testing::ValuesIn(kThreadCases),
                         [](const testing::TestParamInfo<TThreadCase>& info) { return std::string(info.param.Name); });

class ParallelRunFailure : public testing::Test {
protected:
    // 200 records of 5000 letters on `threads` threads, from the seed kSeed.
    static TRunDescription Job(std::uint32_t threads) {
        TRunDescription job = DescribeUniformRun(PoolLetters({25, 25, 25, 25}, false), 5000, 200);
        job.Threads = threads;
        job.WorkBytes = 8192;
        return job;
    }
    static constexpr std::uint32_t kSeed = 99;
};

// A disk that fills stops the run at the failed write, with its error: nothing after it is
// written, and the workers are stopped.
TEST_F(ParallelRunFailure, FailedWriteStopsTheRun) {
    TRecordingHost host;
    TFakeFileSystem whole;
    TOutputFile wholeOutput(whole, 4);
    wholeOutput.Bind("out.txt");
    wholeOutput.Open();
    WriteRecordsInParallel(Job(1), kSeed, wholeOutput, host);
    wholeOutput.Close();

    TFakeFileSystem full;
    full.FreeBytes = 300000;
    TOutputFile output(full, 4);
    output.Bind("out.txt");
    output.Open();
    try {
        WriteRecordsInParallel(Job(3), kSeed, output, host);
        FAIL() << "the run went on";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.IoErrorCode, IoErrorCodeFromErrno(ENOSPC));
    }
    EXPECT_EQ(full.Files["out.txt"], whole.Files["out.txt"].substr(0, 300000));
    ASSERT_FALSE(full.Calls.empty());
    EXPECT_EQ(full.Calls.back().rfind("write ", 0), 0u) << "no write after the failed one";
}

// A stage that fails on the item holding byte FailAt of the run, on whichever worker lays it out.
class TFailingStage final : public TByteStage {
public:
    struct TPart final : TWork {
        std::string_view Bytes;
    };
    explicit TFailingStage(std::uint64_t failAt) : failAt_(failAt) {}
    std::unique_ptr<TWork> NewWork() override { return std::make_unique<TPart>(); }
    void Prepare(TWork& work, std::uint64_t offset, std::string_view bytes) override {
        if (offset <= failAt_ && failAt_ < offset + bytes.size()) {
            FailedItemOffset = offset;
            throw std::runtime_error("stage failed");
        }
        static_cast<TPart&>(work).Bytes = bytes;
    }
    void Pass(TWork& work, TOutputFile& output) override {
        Passed += static_cast<TPart&>(work).Bytes.size();
        output.Write(static_cast<TPart&>(work).Bytes);
    }
    void Finish(TOutputFile&) override {}

    std::atomic<std::uint64_t> FailedItemOffset = UINT64_MAX;
    std::uint64_t Passed = 0;

private:
    const std::uint64_t failAt_;
};

// A worker's item that fails while it is laid out fails the run with that error, whichever way
// the threads wait: what was written is whole items of the run, none from the failed one on.
TEST_F(ParallelRunFailure, FailedFillStopsTheRun) {
    TFakeFileSystem whole;
    TOutputFile wholeOutput(whole);
    wholeOutput.Bind("out.txt");
    wholeOutput.Open();
    TRecordingHost wholeHost;
    WriteRecordsInParallel(Job(1), kSeed, wholeOutput, wholeHost);
    wholeOutput.Close();
    const std::string& bytes = whole.Files["out.txt"];

    for (const TTurnWait wait : {twSpinFirst, twSleep}) {
        SCOPED_TRACE(wait == twSleep ? "sleeping" : "spinning");
        TRunDescription job = Job(3);
        TFailingStage stage(bytes.size() / 2);
        job.TurnWait = wait;
        TFakeFileSystem fileSystem;
        TOutputFile output(fileSystem);
        output.Bind("out.txt");
        output.Open();
        TRecordingHost host;
        EXPECT_THROW(WriteRecordsInParallel(job, kSeed, output, host, &stage), std::runtime_error);
        output.Close();
        const std::string& written = fileSystem.Files["out.txt"];
        ASSERT_NE(stage.FailedItemOffset.load(), UINT64_MAX);
        EXPECT_LE(written.size(), stage.FailedItemOffset.load());
        EXPECT_EQ(written.size(), stage.Passed);
        EXPECT_EQ(written, bytes.substr(0, written.size()));
    }
}

// Workers that wait to begin until the gate opens, or a few seconds have passed: the calling
// thread then takes the first turns alone, whatever else the machine runs.
std::atomic<bool> gGateOpen{false};

std::thread StartGatedThread(std::function<void()> work) {
    return StartWorkerThread([work = std::move(work)] {
        for (int waited = 0; !gGateOpen.load() && waited < 5000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        work();
    });
}

// A failure inside the service call (the reader of a pipe gone) leaves the run as it is: the
// workers, let go at that moment, find the run failed and write nothing more.
TEST_F(ParallelRunFailure, ServiceFailureStopsTheRun) {
    TFakeFileSystem fileSystem;
    TOutputFile output(fileSystem);
    output.Bind("out.txt");
    output.Open();
    TRecordingHost host;
    gGateOpen = false;
    host.OnServiceEvents = [&host] {
        if (host.ServiceCalls == 10) {
            gGateOpen = true;
            throw std::runtime_error("gone");
        }
    };
    EXPECT_THROW(WriteRecordsInParallel(Job(2), kSeed, output, host, nullptr, StartGatedThread), std::runtime_error);
    EXPECT_EQ(host.ServiceCalls, 10);
    EXPECT_LT(fileSystem.Files["out.txt"].size(), 200 * 5000u);
}

// A system that gives fewer threads than asked for (a limit on processes or on memory): the
// run goes on with those it got, the calling one alone at the least, and writes the same bytes.
std::atomic<int> gThreadsGiven{0};
std::atomic<int> gThreadsToGive{0};

std::thread StartSomeThreads(std::function<void()> work) {
    if (gThreadsGiven.fetch_add(1) >= gThreadsToGive.load())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return StartWorkerThread(std::move(work));
}

TEST_F(ParallelRunFailure, RefusedThreadsLeaveTheirShareToTheOthers) {
    const auto written = [](std::uint32_t threads, int given) {
        gThreadsGiven = 0;
        gThreadsToGive = given;
        TFakeFileSystem fileSystem;
        TOutputFile output(fileSystem);
        output.Bind("out.txt");
        output.Open();
        TRecordingHost host;
        WriteRecordsInParallel(Job(threads), kSeed, output, host, nullptr, StartSomeThreads);
        output.Close();
        return std::make_pair(fileSystem.Files["out.txt"], host.Progresses.back());
    };
    const auto single = written(1, 0);
    ASSERT_EQ(single.first.size(), 200 * (5000 + 7) + 9 * 1 + 90 * 2 + 101 * 3); // the digits of 1..200
    for (const int given : {0, 1, 5}) {
        SCOPED_TRACE(testing::Message() << given << " of 7 workers started");
        EXPECT_EQ(written(8, given), single);
        EXPECT_EQ(gThreadsGiven.load(), given + 1) << "no start tried after the first refusal";
    }
}

} // namespace
