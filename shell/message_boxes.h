#pragma once

// The program's modal message boxes, behind one small interface so that a test can answer
// them. The shell fills in titles and texts (application_shell.h); an implementation only opens
// the box of the kind asked for and waits for its answer.

#include <QString>

class TEndFlag;

// The answer of a confirmation box. caClosed is neither Yes nor No: the box was closed by its
// title bar, by Alt+F4, or by itself at the end of the program.
enum TConfirmAnswer { caYes, caNo, caClosed };

// The four kinds of box: plain (no icon), information, confirmation (Yes and No), error.
enum TBoxKind { bkPlain, bkInformation, bkConfirmation, bkError };

// Opens one modal box and returns when it has been closed. A box with only an OK button
// answers caYes for OK (or Enter or Escape) and caClosed when it was closed without it.
class TMessageBoxes {
public:
    virtual ~TMessageBoxes() = default;
    virtual TConfirmAnswer Show(TBoxKind kind, const QString& title, const QString& text) = 0;
};

// The toolkit's own boxes (QMessageBox): application-modal, centred on the screen of the
// active window, focus and default on the first button. Once the program's end flag is set,
// every box but the error box closes by itself after handling its first event, or at once
// when it is open at that moment.
class TQtMessageBoxes : public TMessageBoxes {
public:
    explicit TQtMessageBoxes(const TEndFlag& end) : end_(end) {}
    TConfirmAnswer Show(TBoxKind kind, const QString& title, const QString& text) override;

private:
    const TEndFlag& end_;
};
