#pragma once

// The run host of quilem-cli: six field texts, the RNA flag and the output name, the same
// state the desktop window holds, so both write the same bytes. The run's messages become
// stderr lines, but for its closing message once it has completed ("End.", which the exit
// status says already); the adjusted composition is printed after a correction; the progress
// display lives from the run's start to its end and shows its progress reports.

#include <array>
#include <exception>
#include <string>

#include "cli/cli_options.h"
#include "cli/messages.h"
#include "cli/progress_display.h"
#include "cli/stdout_file_system.h"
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
    TCliHost(const TCliOptions& options, TCliMessages& messages, TProgressDisplay* progress,
             const TCliFileSystem& fileSystem);

    std::string FieldText(TParamField field) override { return fields_[field]; }
    const std::string& Field(TParamField field) const { return fields_[field]; }
    void SetFieldText(TParamField field, const std::string& text) override;
    bool RnaChecked() override { return rna_; }
    std::string OutputFileName() override;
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

    // Prints "composition a=.. c=.. g=.. t=.." when the run has changed a percent field and the
    // line is not out yet.
    void ReportComposition();
    // Whether the run refused to start, no file being chosen.
    bool Refused() const { return refused_; }

private:
    std::array<std::string, 6> fields_;
    bool rna_;
    std::string output_;
    TCliMessages& messages_;
    TProgressDisplay* progress_;
    const TCliFileSystem& fileSystem_;
    bool compositionChanged_ = false;
    bool refused_ = false;
    // The run has completed: what it says now is its closing.
    bool completed_ = false;
};
