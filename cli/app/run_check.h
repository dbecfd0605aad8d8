#pragma once

// quilem-cli --check REPORT: makes the run that a report (run_report.h) describes again,
// writing nowhere, from the values the report records (its canonical arguments; a report
// without them, from version 1.1, from the arguments as given), and holds every value the
// report records about the output (seed, composition, length, count, records, layout,
// compression, bytes, SHA-256, letters) against those of the run made again, and the output
// file's bytes against them too. The file is looked for under the name recorded, beside the
// report under that name, and beside the report under its base name, as a reader keeps the
// two together. This is how a reader re-makes a random data set and trusts it.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "cli/app/cli_app.h"
#include "engine/output/file_system.h"

// The run made again agrees with the report, but no output file was found to compare.
inline constexpr int kExitNothingToCompare = 3;

// 0 when the run made again agrees with every value of the report and the output file holds
// its bytes; 1 with a message on stderr when a value or the file differs, or when the report
// cannot be read; kExitNothingToCompare when all agrees but no output file was found. The
// report, the chain's file beside it and the output file are read from `system`.
int CheckReport(const std::string& reportName, const TCliEnvironment& environment, TFileSystem& system);

// The report `name` on `system` as the check reads it: a JSON object of at most some MB; throws
// EError when it is none, or naming the file when it cannot be read ("read NAME: ...").
nlohmann::ordered_json ReadReport(TFileSystem& system, const std::string& name);
