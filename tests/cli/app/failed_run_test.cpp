// A run whose writes fail part-way: whatever the offset, the file keeps exactly the records that
// reached it whole (a valid BGZF file of them, compressed), the error line says how many, and the
// report describes the file as it is left.

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "cli/app/cli_app.h"
#include "cli/options/cli_options.h"
#include "cli/output/hashing_file_system.h"
#include "engine/output/record_ends.h"
#include "engine/stage/bgzf_blocks.h"
#include "engine/stage/bgzf_writer.h"
#include "tests/support/arguments.h"
#include "tests/support/command_case.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/memory_run.h"

namespace {

struct TFailedRunCase {
    const char* Name;
    std::vector<std::string> Args;
    std::size_t FreeBytes; // what the disk takes before a write fails
};

const std::vector<std::string> kPlain{"-s", "5", "-l", "300", "-n", "400", "--fasta", "-o", "out.fa"};
const std::vector<std::string> kCompressed{"-s", "5", "-l", "300", "-n", "400", "--fasta", "-o", "out.fa.gz"};

// clang-format off
const TFailedRunCase kCases[] = {
    {"plain_nothing_fits", kPlain, 0},
    {"plain_inside_the_first_header", kPlain, 2},
    {"plain_inside_a_record", kPlain, 20000},
    {"plain_at_a_record_end", kPlain, 100 * 311},
    {"plain_past_a_hand_over", kPlain, 70000},
    {"plain_threaded", With(kPlain, {"-j", "3"}), 50001},
    {"plain_from_record_7", With(kPlain, {"--first-record", "7"}), 20000},
    {"compressed_nothing_fits", kCompressed, 0},
    {"compressed_inside_the_first_block", kCompressed, 100},
    {"compressed_inside_the_second_block", kCompressed, 25000},
    {"compressed_threaded", With(kCompressed, {"-j", "3"}), 30000},
    {"compressed_without_end_of_file_block", With(kCompressed, {"--no-eof-block"}), 30000},
    {"compressed_stored", With(kCompressed, {"--level", "0"}), 70000},
};
// clang-format on

class FailedRun : public testing::TestWithParam<std::tuple<TFailedRunCase, bool>> {};

TEST_P(FailedRun, KeepsTheWholeRecordsAndSaysSo) {
    const auto& [c, report] = GetParam();
    const bool compressed = c.Args[8].ends_with(".gz");
    const TCliParse parse = ReadCommandLine(c.Args);
    const TCliOptions& options = parse.Options;

    // The bytes of the whole run, uncompressed.
    std::vector<std::string> wholeArgs = c.Args;
    wholeArgs[8] = compressed ? "all.fa.gz" : "all.fa";
    TFakeFileSystem whole;
    const TMemoryRun wholeRun = RunOn(whole, wholeArgs);
    ASSERT_EQ(wholeRun.Status, 0) << wholeRun.Err;
    std::string all = whole.Files[wholeArgs[8]];
    if (compressed) {
        all.clear();
        TBgzfBlocks([&all](std::string_view bytes) { all.append(bytes); }).Take(whole.Files[wholeArgs[8]]);
    }

    TFakeFileSystem disk;
    disk.FreeBytes = c.FreeBytes;
    TRunFacts facts;
    const TMemoryRun run = RunOn(disk, c.Args, report ? &facts : nullptr);
    EXPECT_EQ(run.Status, 1);
    const std::string& err = run.Err;
    const std::string& name = c.Args[8];
    // Not even the end-of-file block fits: no file is better than one that is not BGZF.
    if (!disk.Files.contains(name)) {
        EXPECT_TRUE(compressed && c.FreeBytes < TBgzfWriter::kEndOfFileBlock.size());
        EXPECT_EQ(err, "quilem-cli: " + name +
                           ": No space left on device (I/O error 112); no whole record could be kept in it, and it "
                           "is removed\n");
        EXPECT_EQ(facts.Records, 0u);
        EXPECT_EQ(facts.BytesWritten, 0u);
        return;
    }
    const std::string file = disk.Files[name];

    std::string data = file;
    if (compressed) {
        data.clear();
        TBgzfBlocks blocks([&data](std::string_view bytes) { data.append(bytes); });
        blocks.Take(file);
        EXPECT_TRUE(blocks.Whole());
        EXPECT_EQ(file.ends_with(TBgzfWriter::kEndOfFileBlock), options.Extras.EndOfFileBlock);
    }
    const TRecordEnds ends(options.Layout, options.FirstRecord, options.Count, 300);
    const TWholeRecords kept = ends.Within(data.size());
    EXPECT_EQ(kept.End, data.size()) << "the file ends inside a record";
    EXPECT_EQ(data, all.substr(0, data.size()));
    if (!compressed) {
        EXPECT_EQ(kept.Count, ends.Within(c.FreeBytes).Count) << "a whole record that reached the file was lost";
    }

    const std::string first = std::to_string(options.FirstRecord);
    const std::string held = kept.Count == 0 ? "it holds no whole record"
                             : options.FirstRecord != 1
                                 ? "it holds " + std::to_string(kept.Count) + " whole records, numbers " + first +
                                       " to " + std::to_string(options.FirstRecord + kept.Count - 1)
                                 : "it holds the first " + std::to_string(kept.Count) + " whole records";
    EXPECT_EQ(err, "quilem-cli: " + name + ": No space left on device (I/O error 112); " + held + "\n");
    if (!report)
        return;
    EXPECT_EQ(facts.Records, kept.Count);
    EXPECT_EQ(facts.BytesWritten, file.size());
    EXPECT_EQ(facts.Sha256, Sha256OfText(file));
    EXPECT_EQ(facts.UncompressedBytes, data.size());
    std::uint64_t letters = 0;
    for (const std::uint64_t count : facts.Letters)
        letters += count;
    EXPECT_EQ(letters, kept.Count * 300);
}

INSTANTIATE_TEST_SUITE_P(Table, FailedRun, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const testing::TestParamInfo<FailedRun::ParamType>& info) {
                             return std::string(std::get<0>(info.param).Name) +
                                    (std::get<1>(info.param) ? "_with_report" : "");
                         });

// No records is still a BGZF file: the end-of-file block alone, as bgzip writes for no input.
TEST(CompressedRun, OfLengthZeroIsTheEndOfFileBlock) {
    for (const bool endBlock : {true, false}) {
        TFakeFileSystem disk;
        std::vector<std::string> args{"-l", "0", "-s", "1", "-o", "empty.fa.gz"};
        if (!endBlock)
            args.push_back("--no-eof-block");
        const TMemoryRun run = RunOn(disk, args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(disk.Files["empty.fa.gz"], endBlock ? std::string(TBgzfWriter::kEndOfFileBlock) : std::string());
    }
}

} // namespace

namespace {

// The second mates' file is put in place only whole: a write of it that fails leaves neither
// it nor its temporary file, the first mates' file is whole, and the report says so.
TEST(FailedPairedRun, SecondMatesFileIsRemoved) {
    TFakeFileSystem disk;
    disk.Files["m.fq"] = "stale";
    disk.Failing["write m.fq.tmp"] = ENOSPC;
    const std::vector<std::string> args{"-q",      "-s", "5",    "-l",       "30",   "-n",       "4",
                                        "--fastq", "-o", "o.fq", "--paired", "m.fq", "--report", "r.json"};
    const TMemoryRun run = RunOn(disk, args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "quilem-cli: m.fq: No space left on device (I/O error 112); it is removed, as the second "
                       "mates' file is put in place only whole\n");
    EXPECT_EQ(disk.Files.count("m.fq"), 0u);
    EXPECT_EQ(disk.Files.count("m.fq.tmp"), 0u);
    // Four records of "@K/1", the letters, "+" and the qualities, each line with its end.
    EXPECT_EQ(disk.Files["o.fq"].size(), 4u * (5 + 31 + 2 + 31));
    const nlohmann::ordered_json report = nlohmann::ordered_json::parse(disk.Files.at("r.json"));
    EXPECT_EQ(report["completed"], false);
    EXPECT_EQ(report["exit_status"], 1);
    EXPECT_EQ(report["records"]["count"], 4);
    EXPECT_EQ(report["error"], "m.fq: No space left on device (I/O error 112); it is removed, as the second mates' "
                               "file is put in place only whole");
    EXPECT_EQ(report["paired"]["records"], 0);
    EXPECT_EQ(report["paired"]["bytes_written"], 0);
}

} // namespace

namespace {

// A disk whose writer runs out of memory, or is refused a thread, once `Taken` bytes have reached it.
class TExhaustedFileSystem : public TFakeFileSystem {
public:
    std::size_t Taken = 0;
    bool Memory = true; // else a refused thread

    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override {
        std::size_t size = 0;
        for (std::string_view piece : pieces)
            size += piece.size();
        if (size > Taken) {
            if (Memory)
                throw std::bad_alloc();
            throw std::system_error(EAGAIN, std::generic_category());
        }
        Taken -= size;
        return TFakeFileSystem::Write(handle, pieces, written);
    }
};

struct TExhaustedCase {
    const char* Name;
    std::vector<std::string> Args;
    std::size_t Taken;
    bool Memory;
    std::string Reason; // after the file's name
};

void PrintTo(const TExhaustedCase& c, std::ostream* out) {
    *out << c.Name;
}

// Runs of 6 MB, written in many pieces.
const std::vector<std::string> kLargePlain{"-s", "5", "-l", "300", "-n", "20000", "--fasta", "-o", "out.fa"};
const std::vector<std::string> kLargeCompressed{"-s", "5", "-l", "300", "-n", "20000", "--fasta", "-o", "out.fa.gz"};

// clang-format off
const TExhaustedCase kExhaustedCases[] = {
    {"memory_plain", kLargePlain, 3000000, true, "Out of memory"},
    {"memory_plain_threaded", With(kLargePlain, {"-j", "3"}), 3000000, true, "Out of memory"},
    {"memory_compressed", kLargeCompressed, 1000000, true, "Out of memory"},
    {"memory_before_any_write", kLargePlain, 0, true, "Out of memory"},
    {"thread_refused", kLargePlain, 3000000, false, std::strerror(EAGAIN)},
};
// clang-format on

class ExhaustedRun : public testing::TestWithParam<TExhaustedCase> {};

// As a failed write does, the line names the file and says what it holds whole.
TEST_P(ExhaustedRun, NamesTheFileAndWhatItHolds) {
    const TExhaustedCase& c = GetParam();
    const bool compressed = c.Args[8].ends_with(".gz");
    TExhaustedFileSystem disk;
    disk.Taken = c.Taken;
    disk.Memory = c.Memory;
    const TMemoryRun run = RunOn(disk, c.Args);
    EXPECT_EQ(run.Status, 1);
    std::string data = disk.Files[c.Args[8]];
    if (compressed) {
        const std::string file = data;
        data.clear();
        TBgzfBlocks([&data](std::string_view bytes) { data.append(bytes); }).Take(file);
    }
    const TCliOptions options = OptionsOf(c.Args);
    const TWholeRecords kept = TRecordEnds(options.Layout, 1, options.Count, 300).Within(data.size());
    EXPECT_EQ(kept.End, data.size()) << "the file ends inside a record";
    const std::string held =
        kept.Count == 0 ? "; it holds no whole record" : WholeRecordsText(kept.Count, options.FirstRecord);
    EXPECT_EQ(run.Err, "quilem-cli: " + c.Args[8] + ": " + c.Reason + held + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, ExhaustedRun, testing::ValuesIn(kExhaustedCases), TCaseName());

} // namespace
