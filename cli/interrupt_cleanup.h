#pragma once

// What quilem-cli does when SIGINT, SIGTERM or SIGHUP ends a run: a file cut in the middle of a
// sequence would look like a whole output, so the file being written is removed, one line says
// that the run was interrupted, and the program ends with 128 + the signal's number. The handler
// makes only async-signal-safe calls (unlink, write, _exit) and needs nothing from the run, so
// it holds whatever the run is doing at the moment.

#include <signal.h>
#include <string>

// Installs the handler for the three signals, except for one that is ignored (nohup, a
// background job). `eraseLine`: stderr is a terminal whose progress line is to be erased first.
void InstallInterruptCleanup(bool eraseLine);

// The file `name`, just opened as `handle`, is removed when a run is interrupted. Only a regular
// file that the name still leads to, and that is not the standard output, is ever removed.
void WatchOutputFile(const std::string& name, int handle);
// The file is finished or released: it stays.
void ForgetOutputFile();

// Blocks the three signals while it lives, so that a file is never created without being
// watched, or watched half-way.
class TInterruptHold {
public:
    TInterruptHold();
    ~TInterruptHold();
    TInterruptHold(const TInterruptHold&) = delete;
    TInterruptHold& operator=(const TInterruptHold&) = delete;

private:
    sigset_t saved_;
};
