#pragma once

// The main window as a generation run's host, through the window's run view (run_view.h): the
// six edit boxes, the RNA switch, the chosen file name, the message boxes, the status bar, and
// event servicing that hands over to the toolkit only every few milliseconds
// (service_throttle.h). The run's start and end turn the view's Start into Stop and back. It
// keeps what the run reports of its progress for the window to show, and the user's wish to
// stop it.

#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "engine/run/run_host.h"
#include "shell/run_view.h"
#include "shell/service_throttle.h"

// Leaves a run from inside a record when the program is ending and the record takes too long;
// the window catches it, and the file keeps its whole records.
class ERunAbandoned : public std::exception {
public:
    const char* what() const noexcept override { return "run abandoned at the end of the program"; }
};

class TWindowRunHost : public TRunHost {
public:
    static constexpr std::chrono::milliseconds kServiceInterval{5};
    // How long a run may go on writing its record once the program is ending.
    static constexpr std::chrono::milliseconds kAbandonAfter{500};

    explicit TWindowRunHost(TRunView& view) : view_(view), throttle_(kServiceInterval) {}

    std::string FieldText(TParamField field) override;
    void SetFieldText(TParamField field, const std::string& text) override;
    bool RnaChecked() override;
    std::string OutputFileName() override;
    void PlainMessage(const std::string& text) override;
    void InformationBox(const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void ServiceEvents() override;
    // Only kept: the window shows it a few times a second, not at every record.
    void Progress(const TRunProgress& progress) override { progress_ = progress; }
    bool StopRequested() override { return stopRequested_; }
    void RunStarted() override { view_.RunWriting(); }
    // Before the run's closing box, so that the box shows over a window at rest.
    void RunEnded(TRunEnd /*end*/) override { view_.RunAtRest(); }

    // A new run: no progress yet and no stop asked for.
    void BeginRun() {
        progress_.reset();
        stopRequested_ = false;
        ending_ = false;
    }
    void RequestStop() { stopRequested_ = true; }
    // The program is ending: the run stops after its record, or, should the record take longer
    // than kAbandonAfter, ServiceEvents abandons it there with ERunAbandoned, so that a record
    // of any length on any disk holds the end up by well under a second.
    void RequestEnd() {
        stopRequested_ = true;
        if (!ending_)
            endRequestedAt_ = std::chrono::steady_clock::now();
        ending_ = true;
    }
    // What the run last reported; nothing before it has opened its file.
    const std::optional<TRunProgress>& LastProgress() const { return progress_; }

    // 0 hands every call over: tests that act inside a run see every chance to do so.
    void SetServiceInterval(std::chrono::nanoseconds interval) { throttle_.SetInterval(interval); }
    // 0 abandons the record at the first chance after the end is requested.
    void SetAbandonAfter(std::chrono::milliseconds after) { abandonAfter_ = after; }

private:
    TRunView& view_;
    TServiceThrottle throttle_;
    std::optional<TRunProgress> progress_;
    bool stopRequested_ = false;
    bool ending_ = false;
    std::chrono::steady_clock::time_point endRequestedAt_;
    std::chrono::milliseconds abandonAfter_ = kAbandonAfter;
};
