#pragma once

// The About box: a small window of its own beside the main window, never modal. It is made
// once at start-up and afterwards only shown and hidden, never destroyed, so its place carries
// over from one showing to the next. OK, Enter, Escape and its close box hide it.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Help > Info: shows the box as the active window with the focus on OK; centred on the
    // screen the first time, afterwards where it was last hidden. A box that is already
    // visible is left alone, even when it lies behind another window.
    void ShowOnce();

    QPushButton* Button1;
    QFrame* Panel1;
    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;

private:
    void Button1Click();

    bool placed_ = false;
};
