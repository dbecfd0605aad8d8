// The report and its check (--check) in the process, their files on the fake file system: a
// report written and read back as the check reads it agrees with the run's facts field by field;
// and the check's verdicts on a report and an output as a reader may have edited, lost or kept
// them, or as the disk fails to read them, each with its exit status and its whole message.

#include "cli/app/run_check.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options/described_run.h"
#include "cli/provenance/run_report.h"
#include "engine/draw/kmer_counts.h"
#include "engine/draw/markov_chain.h"
#include "engine/draw/markov_chain_text.h"
#include "tests/support/arguments.h"
#include "tests/support/command_case.h"
#include "tests/support/memory_run.h"

namespace {

// The text of a chain of order 6 counted in letters of a small congruential source: too large
// to stand in the report, which names the file beside it that holds it.
std::string LargeChain() {
    TKmerCounts words(6);
    std::string letters;
    std::uint32_t state = 1;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        letters += "acgt"[state >> 30];
    }
    words.Feed(letters);
    words.EndRecord();
    std::string text = ChainText(TMarkovChain::FromCounts(words));
    EXPECT_GT(text.size(), kMostInlineChainBytes);
    return text;
}

// A run's files on `files`: a chain for --chain c.chain, then the run's output and report.
TMemoryRun MakeFiles(TFakeFileSystem& files, const std::vector<std::string>& args, TRunFacts* facts = nullptr) {
    files.Files["c.chain"] = LargeChain();
    return RunOn(files, args, facts);
}

struct TRoundTripCase {
    const char* Name;
    std::vector<std::string> Args; // with --report r.json
    const char* Failing;           // a call that fails with ENOSPC, or none
    int Status;
};

void PrintTo(const TRoundTripCase& c, std::ostream* out) {
    *out << c.Name;
}

class ReportRoundTrip : public testing::TestWithParam<TRoundTripCase> {};

// Every field, in its place and with its value: numbers, shares and seconds come back exactly.
TEST_P(ReportRoundTrip, ReadsBackAsTheRunWroteIt) {
    const TRoundTripCase& c = GetParam();
    TFakeFileSystem files;
    if (*c.Failing != '\0')
        files.Failing[c.Failing] = ENOSPC;
    TRunFacts facts;
    const TMemoryRun run = MakeFiles(files, With(c.Args, {"-q", "--report", "r.json"}), &facts);
    ASSERT_EQ(run.Status, c.Status) << run.Err;
    const nlohmann::ordered_json written = ReportJson(facts);
    const nlohmann::ordered_json read = ReadReport(files, "r.json");
    std::vector<std::string> writtenNames;
    for (const auto& [name, value] : written.items())
        writtenNames.push_back(name);
    std::vector<std::string> readNames;
    for (const auto& [name, value] : read.items())
        readNames.push_back(name);
    EXPECT_EQ(readNames, writtenNames);
    for (const auto& [name, value] : written.items())
        EXPECT_EQ(read.value(name, nlohmann::ordered_json()), value) << name;
}

const TRoundTripCase kRoundTripCases[] = {
    {"plain", {"-s", "5", "-l", "50", "-n", "3", "--fasta", "-o", "o.fa"}, "", 0},
    {"compressed_every_layout_option",
     {"-s",         "7",       "-l",      "700",
      "-n",         "4",       "--rna",   "--upper",
      "--prefix=r", "-w",      "60",      "--first-record",
      "9",          "--level", "3",       "--no-eof-block",
      "-j",         "2",       "--index", "-o",
      "o.fa.gz"},
     "",
     0},
    {"seed_from_the_clock", {"-l", "20", "-n", "2", "-a", "70", "-c", "10", "-g", "10", "-o", "o.fa"}, "", 0},
    {"chain", {"-s", "3", "-l", "90", "-n", "2", "--chain", "c.chain", "-o", "o.fa"}, "", 0},
    {"failed_run", {"-s", "5", "-l", "50", "-n", "3", "-o", "o.fa"}, "write o.fa", 1},
    {"fastq_pairs_indexed",
     {"-s", "4", "-l", "60", "-n", "5", "--fastq", "--quality", "+", "--index", "-o", "o.fq", "--paired", "m.fq"},
     "",
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, ReportRoundTrip, testing::ValuesIn(kRoundTripCases), TCaseName());

// The arguments that the report records make the run that it records, as the check makes it
// again: the same letters, records and layout (the threads aside, which change no byte).
TEST_P(ReportRoundTrip, CanonicalArgumentsDescribeTheRunRecorded) {
    const TRoundTripCase& c = GetParam();
    TFakeFileSystem files;
    if (*c.Failing != '\0')
        files.Failing[c.Failing] = ENOSPC;
    TRunFacts facts;
    const TMemoryRun run = MakeFiles(files, With(c.Args, {"-q", "--report", "r.json"}), &facts);
    ASSERT_EQ(run.Status, c.Status) << run.Err;
    const nlohmann::ordered_json report = ReadReport(files, "r.json");
    const std::vector<std::string> canonical = report["canonical_arguments"].get<std::vector<std::string>>();
    const TCliParse parse = ReadCommandLine(canonical, files);
    ASSERT_EQ(parse.Action, acRun) << testing::PrintToString(parse.Errors);
    TRunDescription remade = DescribeRun(parse.Options, parse.Options.Paired ? 1 : 0);
    remade.Threads = facts.Run.Threads;
    EXPECT_TRUE(remade == facts.Run) << testing::PrintToString(canonical);
}

// The report on `files`, changed by `edit`.
void EditReport(TFakeFileSystem& files, const std::function<void(nlohmann::ordered_json&)>& edit) {
    nlohmann::ordered_json report = nlohmann::ordered_json::parse(files.Files.at("r.json"));
    edit(report);
    files.Files["r.json"] = report.dump(2);
}

struct TVerdictCase {
    const char* Name;
    bool Chain;                                   // the run drew from the chain of c.chain
    std::function<void(TFakeFileSystem&)> Change; // what befell the files after the run, or nothing
    int Exit;
    std::string Err; // "{sha256}" stands for the run's SHA-256
};

void PrintTo(const TVerdictCase& c, std::ostream* out) {
    *out << c.Name;
}

constexpr const char* kAgrees = "the run made again agrees with the report";

// clang-format off
const TVerdictCase kVerdictCases[] = {
    {"matches", false, {}, kExitCompleted,
     std::string("quilem-cli: r.json: ") + kAgrees + ", and o.fa holds its bytes, SHA-256 {sha256}\n"},
    {"matches_a_run_of_a_chain_kept_beside_the_report", true, {}, kExitCompleted,
     std::string("quilem-cli: r.json: ") + kAgrees + ", and o.fa holds its bytes, SHA-256 {sha256}\n"},
    {"edited_seed", false, [](TFakeFileSystem& files) { EditReport(files, [](auto& r) { r["seed"] = 6; }); },
     kExitFailed, "quilem-cli: r.json: \"seed\" is 6 in the report, 5 in the run made again\n"},
    {"edited_sha256", false,
     [](TFakeFileSystem& files) { EditReport(files, [](auto& r) { r["sha256"] = std::string(64, 'a'); }); },
     kExitFailed,
     "quilem-cli: r.json: \"sha256\" is \"" + std::string(64, 'a') +
         "\" in the report, \"{sha256}\" in the run made again\n"},
    {"output_changed", false, [](TFakeFileSystem& files) { files.Files["o.fa"][10] = 'x'; }, kExitFailed,
     "quilem-cli: r.json: o.fa has SHA-256 "},
    {"output_missing", false, [](TFakeFileSystem& files) { files.Files.erase("o.fa"); }, kExitNothingToCompare,
     std::string("quilem-cli: r.json: ") + kAgrees +
         ", but there is no output file to compare: \"o.fa\" is no file\n"},
    {"report_too_big", false,
     [](TFakeFileSystem& files) { files.Files["r.json"] = std::string(16 * 1024 * 1024 + 1, ' '); }, kExitFailed,
     "quilem-cli: r.json: it is no report of quilem-cli, at 16777217 bytes.\n"},
    {"old_version_report", false,
     [](TFakeFileSystem& files) {
         EditReport(files, [](auto& r) {
             r.erase("canonical_arguments");
             r["version"] = "1.1.0";
         });
     },
     kExitCompleted, std::string("quilem-cli: r.json: ") + kAgrees + ", and o.fa holds its bytes, SHA-256 {sha256}\n"},
    {"report_missing", false, [](TFakeFileSystem& files) { files.Files.erase("r.json"); }, kExitFailed,
     "quilem-cli: read r.json: No such file or directory.\n"},
    {"report_refused", false, [](TFakeFileSystem& files) { files.Failing["open for reading r.json"] = EACCES; },
     kExitFailed, "quilem-cli: read r.json: Permission denied.\n"},
    {"report_read_fails", false, [](TFakeFileSystem& files) { files.Failing["read r.json"] = EIO; }, kExitFailed,
     "quilem-cli: read r.json: Input/output error.\n"},
    {"output_refused", false, [](TFakeFileSystem& files) { files.Failing["open for reading o.fa"] = EACCES; },
     kExitFailed, "quilem-cli: read o.fa: Permission denied.\n"},
    {"output_read_fails", false, [](TFakeFileSystem& files) { files.Failing["read o.fa"] = EIO; }, kExitFailed,
     "quilem-cli: read o.fa: Input/output error.\n"},
    {"chain_file_refused", true,
     [](TFakeFileSystem& files) { files.Failing["open for reading r.json.chain"] = EACCES; },
     kExitFailed, "quilem-cli: read r.json.chain: Permission denied.\n"},
    {"chain_file_read_fails", true,
     [](TFakeFileSystem& files) { files.Failing["read r.json.chain"] = EIO; },
     kExitFailed, "quilem-cli: read r.json.chain: Input/output error.\n"},
};
// clang-format on

class CheckVerdict : public testing::TestWithParam<TVerdictCase> {};

TEST_P(CheckVerdict, ExitAndMessage) {
    const TVerdictCase& c = GetParam();
    TFakeFileSystem files;
    std::vector<std::string> args{"-q", "-s", "5", "-l", "50", "-n", "3", "-o", "o.fa", "--report", "r.json"};
    if (c.Chain)
        args.insert(args.end(), {"--chain", "c.chain"});
    TRunFacts facts;
    const TMemoryRun run = MakeFiles(files, args, &facts);
    ASSERT_EQ(run.Status, kExitCompleted) << run.Err;
    if (c.Change)
        c.Change(files);

    std::ostringstream out;
    std::ostringstream err;
    const int status = CheckReport("r.json", TCliEnvironment{out, err}, files);
    EXPECT_EQ(status, c.Exit) << err.str();
    std::string expected = c.Err;
    if (const std::size_t at = expected.find("{sha256}"); at != std::string::npos)
        expected.replace(at, 8, facts.Sha256);
    if (expected.ends_with('\n'))
        EXPECT_EQ(err.str(), expected);
    else
        EXPECT_TRUE(err.str().starts_with(expected)) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Table, CheckVerdict, testing::ValuesIn(kVerdictCases), TCaseName());

// What the check says of a report whose values or arguments differ from those of a run: the
// member of an object that differs, the argument refused and why, and that a report is of a
// failed run before what differs in it.
struct TWordingCase {
    const char* Name;
    std::vector<std::string> Args;                     // of the run, with -o o.fq --report r.json
    const char* Failing;                               // a call of the run that fails with ENOSPC, or none
    std::function<void(nlohmann::ordered_json&)> Edit; // of the report, or none
    std::string Err;
};

void PrintTo(const TWordingCase& c, std::ostream* out) {
    *out << c.Name;
}

// The canonical arguments of a report, with `from` (and the value after it) put as `to`.
std::function<void(nlohmann::ordered_json&)> Argument(const std::string& from, std::vector<std::string> to) {
    return [from, to](nlohmann::ordered_json& r) {
        std::vector<std::string> arguments;
        for (std::size_t i = 0; i < r["canonical_arguments"].size(); ++i) {
            const std::string argument = r["canonical_arguments"][i];
            if (argument != from) {
                arguments.push_back(argument);
                continue;
            }
            arguments.insert(arguments.end(), to.begin(), to.end());
            ++i;
        }
        r["canonical_arguments"] = arguments;
    };
}

const std::vector<std::string> kFastq{"-s", "5", "-l", "40", "-n", "3", "--fastq"};

// clang-format off
const TWordingCase kWordingCases[] = {
    {"edited_layout_quality", kFastq, "", [](auto& r) { r["layout"]["quality"] = "J"; },
     "quilem-cli: r.json: \"layout\".\"quality\" is \"J\" in the report, \"I\" in the run made again\n"},
    {"member_added_to_the_layout", kFastq, "", [](auto& r) { r["layout"]["colour"] = 1; },
     "quilem-cli: r.json: \"layout\".\"colour\" is in the report, and no member of the run made again\n"},
    {"member_gone_from_the_layout", kFastq, "", [](auto& r) { r["layout"].erase("prefix"); },
     "quilem-cli: r.json: \"layout\".\"prefix\" is missing from the report, \"\" in the run made again\n"},
    {"argument_refused", kFastq, "", Argument("-s", {"-s", "x"}),
     "quilem-cli: r.json: the arguments recorded are refused: -s: 'x' is not a decimal number 0..4294967295.\n"},
    {"arguments_without_a_seed", kFastq, "", Argument("-s", {}),
     "quilem-cli: r.json: the arguments recorded are those of a run without a seed, which cannot be made again.\n"},
    {"arguments_of_no_run", kFastq, "", [](auto& r) { r["canonical_arguments"] = {"--version"}; },
     "quilem-cli: r.json: the arguments recorded are not those of a run.\n"},
    {"failed_run", {"-s", "5", "-l", "40", "-n", "3", "--fasta"}, "write o.fq", {},
     "quilem-cli: r.json: it is the report of a failed run, which ended with \"o.fq: No space left on device (I/O "
     "error 112); it holds no whole record\"; the run made again completes, and differs from what the failed run "
     "left:\n"
     "quilem-cli: r.json: \"records\".\"last\" is 0 in the report, 3 in the run made again\n"
     "quilem-cli: r.json: \"records\".\"count\" is 0 in the report, 3 in the run made again\n"},
};
// clang-format on

class CheckWording : public testing::TestWithParam<TWordingCase> {};

TEST_P(CheckWording, NamesWhatDiffers) {
    const TWordingCase& c = GetParam();
    TFakeFileSystem files;
    if (*c.Failing != '\0')
        files.Failing[c.Failing] = ENOSPC;
    const TMemoryRun run = RunOn(files, With(c.Args, {"-q", "-o", "o.fq", "--report", "r.json"}));
    if (c.Edit)
        EditReport(files, c.Edit);
    files.Failing.clear();

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(CheckReport("r.json", TCliEnvironment{out, err}, files), kExitFailed);
    // The lines asked for first; a failed run's report differs in more values after them.
    EXPECT_EQ(err.str().substr(0, c.Err.size()), c.Err) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Table, CheckWording, testing::ValuesIn(kWordingCases), TCaseName());

// Reports of the defaults before FASTA and FASTQ were in capitals and the output's name picked
// the layout: their arguments name neither the case nor the desktop layout, and the layout they
// record says which bytes they stand for.
struct TOldDefaultsCase {
    const char* Name;
    std::vector<std::string> Args;   // the run, with the layout said outright
    std::vector<std::string> Unsaid; // what an earlier version left out of its arguments
    bool FromArgumentsAsGiven;       // a report of 1.1, made again from "arguments"
};

void PrintTo(const TOldDefaultsCase& c, std::ostream* out) {
    *out << c.Name;
}

const TOldDefaultsCase kOldDefaultsCases[] = {
    {"fasta_in_lower_case", {"--fasta", "--lower", "-o", "o.fa"}, {"--lower"}, false},
    {"fastq_in_lower_case", {"--fastq", "--lower", "-o", "o.fq"}, {"--lower"}, false},
    {"desktop_layout_under_a_fasta_name", {"--desktop", "-o", "o.fa"}, {"--desktop", "--lower"}, true},
    {"fasta_in_lower_case_as_given", {"--fasta", "--lower", "-o", "o.fasta"}, {"--lower"}, true},
};

class CheckOldDefaults : public testing::TestWithParam<TOldDefaultsCase> {};

TEST_P(CheckOldDefaults, StillAgree) {
    const TOldDefaultsCase& c = GetParam();
    TFakeFileSystem files;
    std::vector<std::string> args{"-q", "-s", "5", "-l", "50", "-n", "3", "--report", "r.json"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    TRunFacts facts;
    ASSERT_EQ(MakeFiles(files, args, &facts).Status, kExitCompleted);
    const auto unsaid = [&c](std::vector<std::string> list) {
        std::erase_if(list, [&c](const std::string& a) {
            return std::find(c.Unsaid.begin(), c.Unsaid.end(), a) != c.Unsaid.end();
        });
        return list;
    };
    EditReport(files, [&](auto& r) {
        if (c.FromArgumentsAsGiven) {
            r.erase("canonical_arguments");
            r["version"] = "1.1.0";
            r["arguments"] = unsaid(r["arguments"].template get<std::vector<std::string>>());
        } else {
            r["canonical_arguments"] = unsaid(r["canonical_arguments"].template get<std::vector<std::string>>());
        }
    });
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(CheckReport("r.json", TCliEnvironment{out, err}, files), kExitCompleted) << err.str();
    // The recorded case is held to the bytes: a report that says capitals does not check.
    EditReport(files, [](auto& r) { r["layout"]["upper"] = true; });
    std::ostringstream changed;
    EXPECT_EQ(CheckReport("r.json", TCliEnvironment{out, changed}, files), kExitFailed) << changed.str();
}

INSTANTIATE_TEST_SUITE_P(Table, CheckOldDefaults, testing::ValuesIn(kOldDefaultsCases), TCaseName());

} // namespace
