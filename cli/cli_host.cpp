#include "cli/cli_host.h"

#include "fields/integer_text.h"

namespace {

// A percent field's value in plain decimal; its text as it is should it not be a number.
std::string PercentValue(const std::string& text) {
    const auto value = ParseIntegerText(text);
    return value ? IntegerToText(*value) : text;
}

} // namespace

TCliHost::TCliHost(const TCliOptions& options, TCliMessages& messages, TProgressDisplay* progress,
                   const TCliFileSystem& fileSystem)
    : fields_(options.Fields), rna_(options.Rna), output_(options.Output), messages_(messages), progress_(progress),
      fileSystem_(fileSystem) {}

void TCliHost::SetFieldText(TParamField field, const std::string& text) {
    fields_[field] = text;
    compositionChanged_ = true;
}

// The run asks for the file name right after its correction, the first point at which
// the adjusted values are final.
std::string TCliHost::OutputFileName() {
    ReportComposition();
    return output_;
}

void TCliHost::PlainMessage(const std::string& text) {
    ReportComposition();
    if (completed_)
        return;
    messages_.Note(text);
}

void TCliHost::InformationBox(const std::string& text) {
    ReportComposition();
    messages_.Error(text);
}

// The status texts are the window's; the command line shows its progress line instead.
void TCliHost::SetStatus(const std::string& /*text*/) {
    ReportComposition();
}

void TCliHost::RunStarted() {
    if (progress_ != nullptr)
        progress_->Start();
}

void TCliHost::RunEnded(TRunEnd end) {
    if (progress_ != nullptr)
        progress_->Finish();
    refused_ = end == reRefused;
    completed_ = end == reCompleted;
}

void TCliHost::ReportComposition() {
    if (!compositionChanged_)
        return;
    compositionChanged_ = false;
    messages_.Note("composition a=" + PercentValue(fields_[pfPercentA]) + " c=" + PercentValue(fields_[pfPercentC]) +
                   " g=" + PercentValue(fields_[pfPercentG]) + " t=" + PercentValue(fields_[pfPercentT]));
}
