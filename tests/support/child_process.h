#pragma once

// Runs a program as a user's shell would: arguments in; exit status, stdout and stderr out.
// Each standard output stream is a file, /dev/null, a pipe or a pseudo-terminal, as the test
// needs; stdin is /dev/null. The child starts with the default action for SIGINT, SIGTERM and
// SIGHUP, as in a shell's foreground job.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

enum TStream {
    smFile,     // captured through a file beside the folder
    smNull,     // /dev/null, nothing captured
    smFull,     // /dev/full: every write fails with ENOSPC
    smPipe,     // captured through a pipe
    smTerminal, // captured through a pseudo-terminal (one for both streams when both ask for it);
                // the terminal turns every LF into CR LF
};

struct TChildStreams {
    TStream Out = smFile;
    TStream Err = smFile;
    // With Out a pipe: the reader takes this many bytes, then closes its end.
    std::size_t OutKeep = std::numeric_limits<std::size_t>::max();
    // The terminal's width in columns; 0 leaves it unknown.
    unsigned short Columns = 0;
    // Called with the child's process id once it runs, before its streams are read; for
    // signalling it. Only with streams that are not read while the child runs (File, Null, Full).
    std::function<void(int)> WhileRunning = {};
};

struct TChildResult {
    bool Exited = false; // ended by exit (not by a signal)
    int ExitStatus = -1; // when Exited
    int Signal = 0;      // when not Exited
    std::string Out;     // with both streams on one terminal: everything, in Err
    std::string Err;
    long MaxResidentKb = 0; // the child's peak resident memory (getrusage's ru_maxrss)
};

// The built quilem-cli.
std::string CliPath();

// Runs `program` with `args` in `folder` and waits for its end.
TChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder, const TChildStreams& streams = {});

// Runs a shell command in `folder`; its standard output. A command that fails fails the test.
std::string Shell(const TTempFolder& folder, const std::string& command);

// Runs quilem-cli -q with `args` in `folder`; a run that fails or says anything fails the test.
void RunCli(const TTempFolder& folder, const std::vector<std::string>& args);
