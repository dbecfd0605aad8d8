#pragma once

// The files that an earlier run left beside this run's files and that this run writes none of:
// an index (.fai, .gzi) beside the output or the second mates' file describes bytes that the run
// replaces, and a chain or a shape beside the report belongs to the report that it replaces. They
// go when the output opens, as the side files that the run does write are replaced. A file that
// the run reads (--like, --shape, --chain) is never among them.

#include <string>
#include <vector>

#include "cli/options/cli_options.h"
#include "cli/output/stdout_file_system.h"

// Those beside the report, of which the run writes the chain with `chainBeside` and the shape
// with `shapeBeside`; `system` gives the status of the names.
std::vector<std::string> StaleReportFiles(const TCliOptions& options, TFileSystem& system, bool chainBeside,
                                          bool shapeBeside);
// Those beside the output and the second mates' file: none beside the standard output, a device
// or a FIFO.
std::vector<std::string> StaleIndexFiles(const TCliOptions& options, TCliFileSystem& system);
