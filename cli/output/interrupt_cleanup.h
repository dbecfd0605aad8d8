#pragma once

// What quilem-cli does when SIGINT, SIGTERM or SIGHUP ends a run: a file cut in the middle of a
// sequence would look like a whole output, so the file being written is removed, one line says
// that the run was interrupted, and the program ends with 128 + the signal's number. The handler
// makes only async-signal-safe calls and needs nothing from the run, so it holds whatever the
// run is doing at the moment, a wait in an open included.
//
// Only the file that the run opened is ever removed: the handler removes the name only while it
// still leads to that file (the target, for a name that is a symbolic link). When it no longer
// does (the file was renamed, or another file took its name), the file is cut back to its last
// whole record through the run's own descriptor, and the line says where the file now is.
//
// The files beside the output (an index, a report) are written under temporary names and
// renamed into place at the end: an interrupt removes the temporary ones, and the names they
// were to take too while the output is open, since what stands there describes other bytes.

#include <cstdint>
#include <signal.h>
#include <string>

struct TRecordLayout;

// Installs the handler for the three signals, except for one that is ignored (nohup, a
// background job). `eraseLine`: stderr is a terminal whose progress line is to be erased first.
void InstallInterruptCleanup(bool eraseLine);

// The records that the run writes from the start of its file: `count` of `length` letters in
// `layout`, numbered from `firstRecord`. Where the file ends after its last whole record.
void WatchRecordSizes(const TRecordLayout& layout, std::uint32_t length, std::uint32_t firstRecord,
                      std::uint32_t count);
// The same for records of different sizes (a shape's): `count` of them, each ending at its
// offset in `ends`, which the caller keeps until the run ends.
void WatchRecordEnds(const std::uint64_t* ends, std::uint32_t count);
// The run writes compressed blocks, where no offset ends a whole record: a file that can only be
// cut back is emptied.
void WatchCompressedOutput();

// Call before opening `name`: an interrupt while the open waits (a FIFO without a reader) ends
// the program at once, and removes the file when the open had it created (empty, regular, and
// not there before).
void WatchOpening(const std::string& name);
// The file `name`, just opened as `handle`, is removed (or cut back) when a run is interrupted.
// Ends the watch of the opening.
// The line names the file `shown`, when given: the name that a temporary file was to take.
void WatchOutputFile(const std::string& name, int handle, const std::string& shown = {});
// The file is finished or released, or its open failed: it stays.
void ForgetOutputFile();

// The side files that a run can write at once: a report, a .fai, a .gzi, the report's chain,
// the report's shape, and with --paired the second mates' file, its .fai and its .gzi; and the
// files that hold the names of the report, of the second mates and of the four indexes until
// theirs are renamed there.
constexpr int kHeldReportSlot = 8;
constexpr int kHeldMatesSlot = 9;
constexpr int kHeldFaiSlot = 10;
constexpr int kHeldGziSlot = 11;
constexpr int kHeldMateFaiSlot = 12;
constexpr int kHeldMateGziSlot = 13;
constexpr int kSideFileSlots = 14;
// The side file of `slot` (0 .. kSideFileSlots - 1) is being written as `temporary`, to be renamed
// to `name` at the end; an empty `name` is never removed.
void WatchSideFile(int slot, const std::string& temporary, const std::string& name);
// The side file of `slot` is renamed into place, or removed: the handler leaves its names alone.
void ForgetSideFile(int slot);

// Blocks the three signals on this thread while it lives, so that a file is never watched
// half-way.
class TInterruptHold {
public:
    TInterruptHold();
    ~TInterruptHold();
    TInterruptHold(const TInterruptHold&) = delete;
    TInterruptHold& operator=(const TInterruptHold&) = delete;

private:
    sigset_t saved_;
};
