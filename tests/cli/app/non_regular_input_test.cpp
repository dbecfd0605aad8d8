// The files that the command line reads whole, and those that a report names, when they are no
// regular file: a FIFO without a writer, /dev/zero that never ends, and links to them, as the
// report of --check, the chain of --chain, the chain and the shape kept beside a report (under
// their own names or one the report's "file" gives), and the --like and --shape files of an
// earlier version's arguments. Each is refused at once with what it is; none waits or fills
// memory. The runs go under timeout(1), so that one that waits fails instead of hanging.

#include <cstdint>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

enum TRunKind {
    rkNone,  // no run first
    rkChain, // a run of a chain of order 6, too large for the report: r.json.chain beside it
    rkShape, // a run of a shape, which the edit moves out of the report into r.json.shape
    rkLike,  // a run that measured like.fa
};

struct TNonRegularCase : TCommandCase {
    TRunKind Run;
    bool OldReport;    // the report made one of version 1.1, from its arguments as given
    std::string Shell; // run in the folder before the command
};

void PrintTo(const TNonRegularCase& c, std::ostream* out) {
    *out << c.Name;
}

// Letters of a small congruential source: a genome whose chain of order 6 is some 100 KB.
std::string Genome() {
    std::string text = ">g\n";
    std::uint32_t state = 7;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        text += "acgt"[state >> 30];
    }
    return text + "\n";
}

const std::vector<std::string> kCheck{"--check", "r.json"};
constexpr const char* kFifo = "a FIFO or a socket, not a regular file";
constexpr const char* kDevice = "a device, not a regular file";

// clang-format off
const TNonRegularCase kNonRegularCases[] = {
    {"check_of_a_fifo", {"--check", "f"},
     std::string("quilem-cli: read f: ") + kFifo + ".\n", 1, rkNone, false, "mkfifo f"},
    {"check_of_dev_zero", {"--check", "/dev/zero"},
     std::string("quilem-cli: read /dev/zero: ") + kDevice + ".\n", 1, rkNone, false, ""},
    {"check_of_a_link_to_dev_zero", {"--check", "z"},
     std::string("quilem-cli: read z: ") + kDevice + ".\n", 1, rkNone, false, "ln -s /dev/zero z"},
    {"check_of_a_link_to_a_fifo", {"--check", "l"},
     std::string("quilem-cli: read l: ") + kFifo + ".\n", 1, rkNone, false, "mkfifo f && ln -s f l"},
    {"chain_of_a_fifo", {"-s", "1", "--chain", "f", "-o", "o.fa"},
     std::string("quilem-cli: --chain: f: ") + kFifo + "\n", 2, rkNone, false, "mkfifo f"},
    {"chain_of_dev_zero", {"-s", "1", "--chain", "/dev/zero", "-o", "o.fa"},
     std::string("quilem-cli: --chain: /dev/zero: ") + kDevice + "\n", 2, rkNone, false, ""},
    {"chain_of_a_link_to_dev_zero", {"-s", "1", "--chain", "z", "-o", "o.fa"},
     std::string("quilem-cli: --chain: z: ") + kDevice + "\n", 2, rkNone, false, "ln -s /dev/zero z"},
    {"report_chain_a_link_to_dev_zero", kCheck,
     std::string("quilem-cli: read r.json.chain: ") + kDevice + ".\n", 1, rkChain, false, "rm r.json.chain && ln -s /dev/zero r.json.chain"},
    {"report_chain_a_fifo", kCheck,
     std::string("quilem-cli: read r.json.chain: ") + kFifo + ".\n", 1, rkChain, false, "rm r.json.chain && mkfifo r.json.chain"},
    {"report_shape_a_link_to_dev_zero", kCheck,
     std::string("quilem-cli: read r.json.shape: ") + kDevice + ".\n", 1, rkShape, false, "ln -s /dev/zero r.json.shape"},
    {"report_shape_a_link_to_a_fifo", kCheck,
     std::string("quilem-cli: read r.json.shape: ") + kFifo + ".\n", 1, rkShape, false, "mkfifo f && ln -s f r.json.shape"},
    {"report_file_named_a_fifo", kCheck,
     std::string("quilem-cli: read f: ") + kFifo + ".\n", 1, rkChain, false,
     "mkfifo f && sed -i 's/\"file\": \"r.json.chain\"/\"file\": \"f\"/' r.json"},
    {"old_report_like_a_fifo", kCheck,
     std::string("quilem-cli: r.json: the file of --like in the arguments recorded, \"like.fa\", is ") + kFifo + ".\n", 1, rkLike, true, "rm like.fa && mkfifo like.fa"},
    {"old_report_like_a_link_to_dev_zero", kCheck,
     std::string("quilem-cli: r.json: the file of --like in the arguments recorded, \"like.fa\", is ") + kDevice + ".\n", 1, rkLike, true, "rm like.fa && ln -s /dev/zero like.fa"},
    {"old_report_shape_a_fifo", kCheck,
     std::string("quilem-cli: r.json: the file of --shape in the arguments recorded, \"s.txt\", is ") + kFifo + ".\n", 1, rkShape, true, "rm s.txt && mkfifo s.txt"},
};
// clang-format on

class NonRegularInput : public testing::TestWithParam<TNonRegularCase> {};

TEST_P(NonRegularInput, IsRefusedAtOnce) {
    const TNonRegularCase& c = GetParam();
    TTempFolder folder;
    std::vector<std::string> run{"-q", "-s", "3", "-l", "30", "-n", "2", "--fasta", "-o", "o.fa", "--report", "r.json"};
    if (c.Run == rkChain) {
        WriteFile(folder / "like.fa", Genome());
        run.insert(run.end(), {"--like", "like.fa", "--order", "6"});
    } else if (c.Run == rkShape) {
        WriteFile(folder / "s.txt", "a\t5\nb\t7\n");
        run = {"-q", "-s", "3", "--shape", "s.txt", "--fasta", "-o", "o.fa", "--report", "r.json"};
    } else if (c.Run == rkLike) {
        WriteFile(folder / "like.fa", ">r\nAACCGT\n");
        run.insert(run.end(), {"--like", "like.fa"});
    }
    if (c.Run != rkNone) {
        RunCli(folder, run);
        auto report = nlohmann::ordered_json::parse(ReadFile(folder / "r.json"));
        // The shape beside the report, as a shape too large to stand in it is kept.
        if (c.Run == rkShape && !c.OldReport) {
            report["shape"].erase("text");
            report["shape"]["file"] = "r.json.shape";
        }
        // Made again from the arguments as given, which name the files the run read.
        if (c.OldReport) {
            report.erase("canonical_arguments");
            report.erase("shape");
            report["version"] = "1.1.0";
        }
        WriteFile(folder / "r.json", report.dump(2));
    }
    if (!c.Shell.empty())
        Shell(folder, c.Shell);
    std::vector<std::string> args{"20", CliPath()};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TChildResult result = RunChild("/usr/bin/timeout", args, folder.Path());
    EXPECT_EQ(result.ExitStatus, c.Exit) << result.Err;
    EXPECT_EQ(result.Err, c.Err);
}

INSTANTIATE_TEST_SUITE_P(Table, NonRegularInput, testing::ValuesIn(kNonRegularCases), TCaseName());

} // namespace
