#pragma once

// The window's save-file dialog. One object lives as long as the window and keeps, between
// uses, the chosen name (FileName), the selected file type and the folder it last showed.
// It never asks about overwriting (the Save command does) and adds no extension of its own.
//
// A test answers the next showing instead of a user with SetNextFileName or SetNextCancel;
// the answer is then applied exactly as the user's would be.

#include <optional>

#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

class TSaveDialog : public QObject {
    Q_OBJECT

public:
    explicit TSaveDialog(QWidget* owner);

    // Shows the dialog, modal, and returns whether the user pressed OK. After OK, FileName is
    // the chosen full path and the folder of that file is the process's current folder; after
    // Cancel, FileName holds what it held before.
    bool Execute();

    // The chosen name; empty while none has been chosen.
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& name) { fileName_ = name; }

    void SetNextFileName(const QString& name) { next_ = name; }
    void SetNextCancel() { next_ = QString(); }

private:
    void Accept(const QString& name);

    QWidget* owner_;
    QString fileName_;
    // The file type last selected in the list, selected again next time: "Text (*.txt)" at first.
    QString filter_;
    QString folder_;
    QSize size_;
    // A name answers OK, a null text answers Cancel.
    std::optional<QString> next_;
};
