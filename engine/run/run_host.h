#pragma once

// What a generation run needs from its front end. The run borrows the host for one call and
// keeps nothing of it. Every operation acts at once, on the caller's thread.

#include <cstdint>
#include <string>

#include "engine/run/param_field.h"

// The status a run sets when it begins to work, the one it leaves when it has ended, and its last
// message: texts for the user to see. A front end learns that a run began or ended from
// RunStarted and RunEnded, never from these.
inline constexpr char kComputingStatus[] = "Computing... Please wait";
inline constexpr char kReadyStatus[] = "Ready";
inline constexpr char kEndMessage[] = "End.";

// Where a run stands: the records and the letters made so far, of those it was asked for.
// Letters count the sequences' letters only, not the headers or line ends.
struct TRunProgress {
    std::uint32_t RecordsDone = 0;
    std::uint32_t Records = 0;
    std::uint64_t LettersDone = 0;
    std::uint64_t Letters = 0;

    bool operator==(const TRunProgress&) const = default;
};

// How a run ended.
enum TRunEnd {
    reCompleted, // every record asked for is written (none with length 0)
    reStopped,   // the host asked it to stop; the records written so far are whole
    reFailed,    // it leaves as its error object
    reRefused,   // no output file was chosen: nothing was written or opened
};

class TRunHost {
public:
    virtual ~TRunHost() = default;

    // The field's current text, as the user left it.
    virtual std::string FieldText(TParamField field) = 0;
    // Replaces the field's text at once; the run uses it on the four percent fields only.
    virtual void SetFieldText(TParamField field, const std::string& text) = 0;
    // Whether u is written in place of t.
    virtual bool RnaChecked() = 0;
    // The chosen output file's name; empty when none has been chosen.
    virtual std::string OutputFileName() = 0;
    // Modal messages: each returns when the user has dismissed it.
    virtual void PlainMessage(const std::string& text) = 0;
    virtual void InformationBox(const std::string& text) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    // Handles the pending events and returns; other handlers, another run included, may run
    // nested inside it.
    virtual void ServiceEvents() = 0;

    // Told once the output file is open and again as the run goes on: after every record, in a
    // batch run on one thread also after every 1000 letters of a record, and in a threaded one
    // whenever the calling thread has written; so that a display shows what the run has done
    // rather than guessing it from the rhythm of ServiceEvents. Every report holds at least what
    // the one before it did, and a run that writes every record tells that last; a run of
    // length 0 opens no file and tells nothing. A host that shows no progress need not listen.
    virtual void Progress(const TRunProgress& /*progress*/) {}
    // Asked before every record: true ends the run with the records written so far, whole.
    virtual bool StopRequested() { return false; }

    // Told when the run begins to work: right after it sets its status kComputingStatus and
    // before it services the events that follow, so before it opens its file and before any
    // Progress; a run that is refused never tells it. The totals come with the first Progress.
    virtual void RunStarted() {}
    // Told once by every run, started or not, as the last thing it tells of its work and before
    // its closing words: completed, then the status kReadyStatus and the message kEndMessage;
    // stopped, then kReadyStatus and an information box of the records written; refused, then
    // the information box "Writing file not selected!"; failed, with nothing after it, just
    // before the error leaves the run (a failure inside the closing words leaves with no second
    // RunEnded). So a host knows that what comes after it is the run's closing, without reading
    // a text. Runs on several threads tell both from the calling thread.
    virtual void RunEnded(TRunEnd /*end*/) {}
};
