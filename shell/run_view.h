#pragma once

// What the window's run host needs of the window: the parameter fields, the RNA switch and the
// chosen file, its boxes and status bar, its events, and the two looks it takes as a run begins
// and ends. The main window is one; the host's tests give a fake one, with no window at all.

#include <string>

#include "engine/run/param_field.h"

class TRunView {
public:
    virtual ~TRunView() = default;

    // The field's text as the user left it, and its replacement.
    virtual std::string FieldText(TParamField field) const = 0;
    virtual void SetFieldText(TParamField field, const std::string& text) = 0;
    virtual bool RnaChecked() const = 0;
    // The name the save dialog holds; empty while no file has been chosen.
    virtual std::string ChosenFileName() const = 0;
    // Modal boxes: each returns when the user has dismissed it.
    virtual void ShowPlainMessage(const std::string& text) = 0;
    virtual void ShowInformationBox(const std::string& text) = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    // Hands the pending events to the toolkit; a nested run may start inside it.
    virtual void ServiceWindowEvents() = 0;
    // A run has begun to write: Start reads Stop, and the run's progress shows.
    virtual void RunWriting() = 0;
    // A run has ended: Start again, no progress, and the seed of the run when it wrote.
    virtual void RunAtRest() = 0;
};
