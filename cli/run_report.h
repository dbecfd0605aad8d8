#pragma once

// The provenance report of a quilem-cli run (--report FILE): a JSON object that says how the
// output was made and what it holds, written at the end of every run that started, also a
// failed one, so that the run can be made again and checked (--check, run_check.h).

#include <array>
#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "cli/cli_options.h"

struct TRunFacts {
    // The arguments that make the run again: those given, with the seed when it was not given.
    std::vector<std::string> Arguments;
    TCliOptions Options;
    std::uint32_t Seed = 0;
    std::string DrawPath;
    std::uint32_t Threads = 1;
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
};

// The arguments that make the run of `options` with `seed` again from the values used alone:
// -a -c -g -t -l -n -s, --first-record, --rna and the layout and compression options, never a
// file to read (--like) nor a share to work out (--gc), so that they mean the same anywhere.
std::vector<std::string> CanonicalArguments(const TCliOptions& options, std::uint32_t seed);

nlohmann::ordered_json ReportJson(const TRunFacts& facts);

class TSideFile;

// Writes the report into `file` and puts it in place; throws EError naming the file that could
// not be written.
void WriteReport(TSideFile& file, const nlohmann::ordered_json& report);
// Writes the report to `err` (--report -); throws EError when it cannot be written there.
void WriteReport(std::ostream& err, const nlohmann::ordered_json& report);
