/*
 * Passes a run's calls straight on to the window's view, except that event servicing is throttled
 * and can end the run by throwing.
 */
#include "shell/window_run_host.h"

std::string TWindowRunHost::FieldText(TParamField field) {
    return view_.FieldText(field);
}

void TWindowRunHost::SetFieldText(TParamField field, const std::string& text) {
    view_.SetFieldText(field, text);
}

bool TWindowRunHost::RnaChecked() {
    return view_.RnaChecked();
}

std::string TWindowRunHost::OutputFileName() {
    return view_.ChosenFileName();
}

void TWindowRunHost::PlainMessage(const std::string& text) {
    view_.ShowPlainMessage(text);
}

void TWindowRunHost::InformationBox(const std::string& text) {
    view_.ShowInformationBox(text);
}

void TWindowRunHost::SetStatus(const std::string& text) {
    view_.ShowStatus(text);
}

void TWindowRunHost::ServiceEvents() {
    if (!throttle_.Due())
        return;
    // An end requested while these events are handled is seen by the check below in the same call;
    // with abandonAfter_ at 0 it throws at once.
    view_.ServiceWindowEvents();
    // Thrown here, after the toolkit has handed back, never through its frames.
    if (ending_ && std::chrono::steady_clock::now() - endRequestedAt_ >= abandonAfter_)
        throw ERunAbandoned();
}
