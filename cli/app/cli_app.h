#pragma once

// quilem-cli from its arguments to its exit status: reads the command line, seeds the random
// source, performs one generation run with a TCliHost and reports on stderr.
//
// Exit status: 0 when the run completed, or when the reader of the pipe that the records went
// to stopped reading (the output ends quietly, with no message); 1 when the run failed (an I/O
// error, a conversion error, out of memory), with the failure's message after the full stop
// rule; 2 for a usage error, nothing written; 128 + the signal's number when SIGINT, SIGTERM or
// SIGHUP stopped the run (see interrupt_cleanup.h).

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>

#include "cli/provenance/run_report.h"
#include "engine/output/file_system.h"

struct TCliEnvironment {
    std::ostream& Out; // --help and --version
    std::ostream& Err; // every message
    bool ErrIsTerminal = false;
    bool OutIsTerminal = false;
    std::size_t TerminalWidth = 0; // of the terminal on stderr; 0 when unknown
};

enum : int { kExitCompleted = 0, kExitFailed = 1, kExitUsage = 2 };

// `args` without the program's name. SIGPIPE must be ignored by the caller.
int RunCli(std::span<const std::string> args, const TCliEnvironment& environment);

// The run of `options`, given as `args`, with its output file and the files beside it (the
// report, the index) on `system` (the machine's, or one that writes nowhere to check a report);
// its exit status. With `facts`, or with a report, the bytes written are hashed and their
// letters counted, and `facts` takes what the report says. A run whose files would overwrite one
// another is refused first (file_refusal.h), and a side file whose folder cannot take it stops
// the run before the output is touched (side_file.h).
int MakeRun(const TCliOptions& options, std::span<const std::string> args, const TCliEnvironment& environment,
            TFileSystem& system, TRunFacts* facts);
