#pragma once

// An edit box that tells when the user has left it for another control of its own window:
// by the mouse, Tab or Shift+Tab, or the program. Opening a menu, clicking something that takes
// no focus, or turning to another window or a dialog does not leave it: the focus comes back to
// it from there.

#include <QLineEdit>

class TEditBox : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    // The focus has gone to another control of the window; `reason` is how it moved.
    void Left(Qt::FocusReason reason);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
