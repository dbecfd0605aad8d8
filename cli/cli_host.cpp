/*
 * Turns what the run says into stderr lines and progress display changes, and remembers a refusal.
 */
#include "cli/cli_host.h"

#include <utility>

TCliHost::TCliHost(std::string output, TCliMessages& messages, TProgressDisplay* progress,
                   const TCliFileSystem& fileSystem)
    : output_(std::move(output)), messages_(messages), progress_(progress), fileSystem_(fileSystem) {}

void TCliHost::PlainMessage(const std::string& text) {
    if (text == kEndMessage)
        return;
    messages_.Note(text);
}

void TCliHost::InformationBox(const std::string& text) {
    refused_ = true;
    messages_.Error(text);
}

void TCliHost::SetStatus(const std::string& text) {
    if (progress_ == nullptr)
        return;
    // Any text but the ready one counts as work under way, so Start can be called again before
    // Finish.
    if (text == kReadyStatus)
        progress_->Finish();
    else
        progress_->Start();
}
