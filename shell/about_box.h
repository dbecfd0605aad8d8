#pragma once

// The About box: a second window of the program, created hidden at start-up and living until
// the end. Its content comes with the menu commands.

#include <QDialog>

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);
};
