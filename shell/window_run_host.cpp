#include "shell/window_run_host.h"

#include <QCheckBox>

#include "shell/application_shell.h"
#include "shell/edit_box.h"
#include "shell/main_window.h"

std::string TWindowRunHost::FieldText(TParamField field) {
    return window_.FieldEdit(field)->text().toStdString();
}

void TWindowRunHost::SetFieldText(TParamField field, const std::string& text) {
    window_.FieldEdit(field)->setText(QString::fromStdString(text));
}

bool TWindowRunHost::RnaChecked() {
    return window_.rna->isChecked();
}

std::string TWindowRunHost::OutputFileName() {
    return window_.OutputFileName().toStdString();
}

void TWindowRunHost::PlainMessage(const std::string& text) {
    window_.Shell().PlainMessage(QString::fromStdString(text));
}

void TWindowRunHost::InformationBox(const std::string& text) {
    window_.Shell().InformationBox(QString::fromStdString(text));
}

void TWindowRunHost::SetStatus(const std::string& text) {
    window_.SetStatus(QString::fromStdString(text));
    // The run says when it begins to work, and "Ready" is its last word before its closing box,
    // so that the box shows over a window at rest.
    if (text == kComputingStatus)
        window_.RunWriting();
    else if (text == kReadyStatus)
        window_.RunAtRest();
}

void TWindowRunHost::ServiceEvents() {
    if (!throttle_.Due())
        return;
    window_.Shell().ServiceEvents();
    // Thrown here, after the toolkit has handed back, never through its frames.
    if (ending_ && std::chrono::steady_clock::now() - endRequestedAt_ >= abandonAfter_)
        throw ERunAbandoned();
}
