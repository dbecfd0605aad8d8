#pragma once

// The main window as a generation run's host: the six edit boxes, the RNA switch, the chosen
// file name, the shell's message boxes, the status bar, and event servicing that hands over to
// the toolkit only every few milliseconds (service_throttle.h). It keeps what the run reports
// of its progress for the window to show, and the user's wish to stop it.

#include <chrono>
#include <optional>
#include <string>

#include "engine/run_host.h"
#include "shell/service_throttle.h"

class TForm1;

class TWindowRunHost : public TRunHost {
public:
    static constexpr std::chrono::milliseconds kServiceInterval{5};

    explicit TWindowRunHost(TForm1& window) : window_(window), throttle_(kServiceInterval) {}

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

    // A new run: no progress yet and no stop asked for.
    void BeginRun() {
        progress_.reset();
        stopRequested_ = false;
    }
    void RequestStop() { stopRequested_ = true; }
    // What the run last reported; nothing before it has opened its file.
    const std::optional<TRunProgress>& LastProgress() const { return progress_; }

    // 0 hands every call over: tests that act inside a run see every chance to do so.
    void SetServiceInterval(std::chrono::nanoseconds interval) { throttle_.SetInterval(interval); }

private:
    TForm1& window_;
    TServiceThrottle throttle_;
    std::optional<TRunProgress> progress_;
    bool stopRequested_ = false;
};
