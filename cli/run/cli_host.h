#pragma once

// The run host of quilem-cli: the output name, the run's messages as stderr lines, but for its
// closing message once it has completed ("End.", which the exit status says already), the
// progress display from the run's start to its end with its progress reports, and the service
// calls that notice a reader of the output gone. It holds no field: the batch run takes the
// command line's values as they are (batch_run.h), so the fields of the interface are empty and
// the RNA box is clear.

#include <exception>
#include <string>

#include "cli/output/stdout_file_system.h"
#include "cli/terminal/messages.h"
#include "cli/terminal/progress_display.h"
#include "engine/run/run_host.h"

// Thrown from ServiceEvents once the reader of the output pipe has gone: the run ends at once,
// and quietly.
class EOutputClosed : public std::exception {
public:
    const char* what() const noexcept override { return "the reader of the output has gone"; }
};

class TCliHost final : public TRunHost {
public:
    // `progress` may be null (no terminal, or -q).
    TCliHost(std::string output, TCliMessages& messages, TProgressDisplay* progress, const TCliFileSystem& fileSystem);

    std::string FieldText(TParamField /*field*/) override { return {}; }
    void SetFieldText(TParamField /*field*/, const std::string& /*text*/) override {}
    bool RnaChecked() override { return false; }
    std::string OutputFileName() override { return output_; }
    void PlainMessage(const std::string& text) override;
    void InformationBox(const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void ServiceEvents() override {
        if (fileSystem_.ReaderGone())
            throw EOutputClosed();
    }
    void Progress(const TRunProgress& progress) override {
        if (progress_ != nullptr)
            progress_->Progress(progress);
    }
    void RunStarted() override;
    void RunEnded(TRunEnd end) override;

    // Whether the run refused to start, no file being chosen.
    bool Refused() const { return refused_; }

private:
    std::string output_;
    TCliMessages& messages_;
    TProgressDisplay* progress_;
    const TCliFileSystem& fileSystem_;
    bool refused_ = false;
    // The run has completed: what it says now is its closing.
    bool completed_ = false;
};
