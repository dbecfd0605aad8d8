#pragma once

// quilem-cli --check REPORT: makes the run that a report (run_report.h) describes again,
// writing nowhere, and compares its bytes' SHA-256 with the one recorded and, when the output
// file named in the report exists, with that file's. This is how a reader re-makes a random
// data set and trusts it.

#include <string>

#include "cli/cli_app.h"

// 0 when the bytes made again are the recorded ones and the file's; 1 with a message on stderr
// when they are not, or when the report cannot be read.
int CheckReport(const std::string& reportName, const TCliEnvironment& environment);
