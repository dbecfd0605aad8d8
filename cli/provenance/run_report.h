#pragma once

// The provenance report of a quilem-cli run (--report FILE): a JSON object that says how the
// output was made and what it holds, written at the end of every run that started, also a
// failed one, so that the run can be made again and checked (--check, run_check.h).

#include <array>
#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/options/cli_options.h"
#include "engine/run/run_description.h"

// What the second mates' file of a paired run holds (--paired), as TRunFacts tells the first's.
struct TMateFacts {
    std::string Output;
    std::uint64_t Records = 0;
    std::uint64_t BytesWritten = 0;
    std::uint64_t UncompressedBytes = 0;
    std::string Sha256;
    std::array<std::uint64_t, 4> Letters{};
    std::string Error; // the failure's message, empty for none
};

struct TRunFacts {
    // The arguments that make the run again: those given, with the seed when it was not given.
    std::vector<std::string> Arguments;
    TCliOptions Options;
    // The run as the engine made it (of the first mates with --paired): its records, their
    // layout and its threads, which the report records.
    TRunDescription Run;
    std::uint32_t Seed = 0;
    std::string DrawPath;
    // What the output holds: its whole records, from the first one asked, and its bytes.
    std::uint64_t Records = 0;
    std::uint64_t BytesWritten = 0;
    std::uint64_t UncompressedBytes = 0;
    std::string Sha256;
    std::array<std::uint64_t, 4> Letters{};
    double WallSeconds = 0;
    bool Completed = false;
    int ExitStatus = 0;
    std::string Error; // the failure's message, empty for none
    // With a chain (options.Chain): the file beside the report that holds its text, as the
    // canonical arguments name it (--chain); empty when there is none (a report on stderr).
    std::string ChainFile;
    // With a shape (options.Shape) too large to stand in the report: the file beside the report
    // that holds its compact text, as the canonical arguments name it (--shape).
    std::string ShapeFile;
    // With --shuffle: the SHA-256 of FILE's bytes as the run read them.
    std::string ShuffleSha256;
    // With --paired: the second mates' file; the fields above tell the first mates' output.
    std::optional<TMateFacts> Mates;
};

// A chain's text up to this size stands in the report itself ("markov"."text"), so that the
// report alone makes the run again: every chain up to order 4, and most of order 5.
// Every chain also goes to the file beside the report (ChainFileBeside in side_file.h).
constexpr std::size_t kMostInlineChainBytes = 64 * 1024;

// A shape's compact text (shape_text.h) up to this size stands in the report itself
// ("shape"."text"), which then makes the run again alone: the reference genomes of every
// organism, down to assemblies of some tens of thousands of contigs. A larger one goes to
// ShapeFileBeside (side_file.h), and the report holds its SHA-256.
constexpr std::size_t kMostInlineShapeBytes = 1024 * 1024;

// The arguments that make the run of `options` with `seed` again from the values used alone:
// -a -c -g -t -l -n -s, --first-record, --rna and the layout and compression options, never a
// file to read (--like) nor a share to work out (--gc), so that they mean the same anywhere. A
// run of a chain adds --chain and the file of its text (TRunFacts::ChainFile) in ReportJson; a
// run of a shape has no -l, and adds --shape and its file (TRunFacts::ShapeFile) there when the
// shape is kept beside the report.
std::vector<std::string> CanonicalArguments(const TCliOptions& options, std::uint32_t seed);

nlohmann::ordered_json ReportJson(const TRunFacts& facts);

class TSideFile;

// Writes the report into `file` and puts it in place; throws EError naming the file that could
// not be written.
void WriteReport(TSideFile& file, const nlohmann::ordered_json& report);
// Writes the report to `err` (--report -); throws EError when it cannot be written there.
void WriteReport(std::ostream& err, const nlohmann::ordered_json& report);
