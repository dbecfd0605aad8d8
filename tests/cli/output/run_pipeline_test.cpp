// The byte stages of one run, assembled from its output choices: what a completed run leaves
// (its bytes through the stages asked for, their hash and tally, its index), and what a failed
// one leaves (the whole records, or a temporary file told as removed, or the standard output as
// it is).

#include "cli/output/run_pipeline.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cli/options/described_run.h"
#include "cli/output/side_file.h"
#include "engine/run/batch_run.h"
#include "tests/support/command_case.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/memory_run.h"
#include "tests/support/recording_host.h"

namespace {

struct TPipelineCase {
    const char* Name;
    std::vector<std::string> Args; // -o x.fa with the stages asked for
    bool Counted;                  // a report is written
    bool Compressed;
};

void PrintTo(const TPipelineCase& c, std::ostream* out) {
    *out << c.Name;
}

const TPipelineCase kPipelineCases[] = {
    {"plain", {"--fasta"}, false, false},
    {"counted", {"--fasta"}, true, false},
    {"compressed_indexed", {"--fasta", "--compress", "--index"}, false, true},
    {"compressed_counted_at_a_level", {"--fasta", "--compress", "--level", "6"}, true, true},
};

// The options of `args` with -s 3 -l 500 -n 40 -o x.fa, their run, and the files it writes.
struct TPipelineRun {
    TFakeFileSystem Files;
    TCliOptions Options;
    TRunDescription Run;
};

// Runs it through `pipeline`; throws the run's failure.
void RunThrough(TPipelineRun& run, TRunPipeline& pipeline) {
    TRecordingHost host;
    host.FileName = "x.fa";
    TRandomSource source;
    source.Seed(3);
    RunBatch(host, run.Run, pipeline.Output(), source, pipeline.Stage());
}

TPipelineRun Prepare(std::vector<std::string> args) {
    args.insert(args.end(), {"-s", "3", "-l", "500", "-n", "40", "-o", "x.fa"});
    TPipelineRun run;
    run.Options = OptionsOf(args);
    run.Run = DescribeRun(run.Options);
    return run;
}

class RunPipeline : public testing::TestWithParam<TPipelineCase> {};

// The file holds the run's bytes through the stages asked for, and the pipeline the facts of
// the report: the bytes and their hash as they reached the file, and with a report the letters
// and the bytes before compression.
TEST_P(RunPipeline, CompletedRunHoldsItsBytesAndFacts) {
    const TPipelineCase& c = GetParam();
    TPipelineRun plain = Prepare({"--fasta"});
    TCliFileSystem plainSystem(plain.Files);
    TRunPipeline plainPipeline(plain.Run, plain.Options, plainSystem, false);
    RunThrough(plain, plainPipeline);
    const std::string records = plain.Files.Files["x.fa"];

    TPipelineRun run = Prepare(c.Args);
    TCliFileSystem system(run.Files);
    TRunPipeline pipeline(run.Run, run.Options, system, c.Counted);
    EXPECT_EQ(pipeline.Stage() != nullptr, c.Counted || c.Compressed);
    RunThrough(run, pipeline);
    const std::string& bytes = run.Files.Files["x.fa"];
    if (c.Compressed)
        EXPECT_EQ(bytes.substr(0, 4), std::string("\x1f\x8b\x08\x04", 4)); // a BGZF block
    else
        EXPECT_EQ(bytes, records);
    EXPECT_EQ(pipeline.Tally().has_value(), c.Counted);
    if (c.Counted) {
        EXPECT_EQ(pipeline.Hashing().Bytes(), bytes.size());
        EXPECT_EQ(pipeline.Hashing().HexDigest(), Sha256OfText(bytes));
        EXPECT_EQ(pipeline.Tally()->Bytes(), records.size());
        const auto letters = pipeline.Tally()->Letters();
        EXPECT_EQ(letters[0] + letters[1] + letters[2] + letters[3], 40u * 500);
    }
    EXPECT_EQ(pipeline.Indexes(), run.Options.Extras.Index);
    if (pipeline.Indexes()) {
        TSideFile fai(run.Files, "x.fa.fai", 1);
        TSideFile gzi(run.Files, "x.fa.gzi", 2);
        fai.Create();
        gzi.Create();
        pipeline.WriteIndex(fai, &gzi);
        EXPECT_EQ(run.Files.Files["x.fa.fai"].substr(0, 7), "1\t500\t3");
        EXPECT_FALSE(run.Files.Files["x.fa.gzi"].empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RunPipeline, testing::ValuesIn(kPipelineCases), TCaseName());

struct TFailureCase {
    const char* Name;
    std::vector<std::string> Args;
    bool Counted;
    std::string Shown;  // the temporary file's own name, or empty
    std::uint64_t Held; // the whole records the file holds after the cut
    std::string Kept;   // what the failure's line adds, after KeepWholeRecords
};

void PrintTo(const TFailureCase& c, std::ostream* out) {
    *out << c.Name;
}

// A record of 500 letters in FASTA on one line: ">N\n", the letters and "\n"; the disk fills within the
// fourth.
const TFailureCase kFailureCases[] = {
    {"cut_to_whole_records", {"--fasta", "-w", "0"}, false, "", 3, "; it holds the first 3 whole records"},
    {"cut_and_counted_again", {"--fasta", "-w", "0"}, true, "", 3, "; it holds the first 3 whole records"},
    {"temporary_file_left_to_its_removal", {"--fasta", "-w", "0"}, false, "y.fa", 0, ""},
};

class RunPipelineFailure : public testing::TestWithParam<TFailureCase> {};

// A disk that fills: the file keeps the records that reached it whole, and the pipeline says
// which; a temporary file is not cut, as the failure removes it.
TEST_P(RunPipelineFailure, KeepsTheWholeRecords) {
    const TFailureCase& c = GetParam();
    TPipelineRun run = Prepare(c.Args);
    run.Files.FreeBytes = 3 * 504 + 1 + 200;
    TCliFileSystem system(run.Files);
    TRunPipeline pipeline(run.Run, run.Options, system, c.Counted, c.Shown);
    EXPECT_THROW(RunThrough(run, pipeline), EInOutError);
    EXPECT_EQ(pipeline.KeepWholeRecords(), "");
    EXPECT_EQ(pipeline.RecordsHeld(), c.Held);
    EXPECT_EQ(pipeline.TellsWhatIsKept(), c.Shown.empty());
    const std::string& bytes = run.Files.Files["x.fa"];
    if (c.Shown.empty()) {
        EXPECT_EQ(pipeline.KeptText(), c.Kept);
        EXPECT_EQ(bytes.size(), 3u * 504);
        EXPECT_EQ(bytes.substr(3 * 504 - 1), "\n");
    } else {
        EXPECT_GT(bytes.size(), 3u * 504);
    }
    if (c.Counted) {
        const auto letters = pipeline.Tally()->Letters();
        EXPECT_EQ(letters[0] + letters[1] + letters[2] + letters[3], 3u * 500);
    }
    try {
        throw EInOutError(IoErrorCodeFromErrno(ENOSPC), ENOSPC);
    } catch (const EInOutError& error) {
        EXPECT_EQ(pipeline.Describe(error).rfind((c.Shown.empty() ? "x.fa" : c.Shown) + ": ", 0), 0u)
            << pipeline.Describe(error);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RunPipelineFailure, testing::ValuesIn(kFailureCases), TCaseName());

} // namespace
