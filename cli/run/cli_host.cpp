/*
 * Passes a run's messages on to stderr and drives the progress line from the run's start to its
 * end. RunEnded keeps how the run ended, and PlainMessage reads that, so a note that comes after
 * completion is dropped.
 */
#include "cli/run/cli_host.h"

#include <utility>

TCliHost::TCliHost(std::string output, TCliMessages& messages, TProgressDisplay* progress,
                   const TCliFileSystem& fileSystem)
    : output_(std::move(output)), messages_(messages), progress_(progress), fileSystem_(fileSystem) {}

void TCliHost::PlainMessage(const std::string& text) {
    if (completed_)
        return;
    messages_.Note(text);
}

void TCliHost::InformationBox(const std::string& text) {
    messages_.Error(text);
}

// The status texts are the window's; the command line shows its progress line instead.
void TCliHost::SetStatus(const std::string& /*text*/) {}

void TCliHost::RunStarted() {
    if (progress_ != nullptr)
        progress_->Start();
}

void TCliHost::RunEnded(TRunEnd end) {
    if (progress_ != nullptr)
        progress_->Finish();
    // Both are set anew at each end; an end that is neither leaves them false.
    refused_ = end == reRefused;
    completed_ = end == reCompleted;
}
