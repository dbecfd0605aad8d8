#pragma once

// One main window as the program creates it, with its About box, the message boxes and the
// save-file dialog answered by the test, a temporary folder for output files, and every
// ServiceEvents of a run handed to the toolkit.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "engine/output/output_file.h"
#include "engine/random/random_source.h"
#include "scripted_boxes.h"
#include "shell/about_box.h"
#include "shell/application_shell.h"
#include "shell/edit_box.h"
#include "shell/main_window.h"
#include "shell/save_dialog.h"

// Gives the edit box the focus with the mouse and types the text over its own.
inline void TypeInto(TEditBox* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

struct TWindowFixture {
    // The output file on `fileSystem`, which outlives the fixture.
    explicit TWindowFixture(TFileSystem& fileSystem = SystemFileSystem())
        : shell(QStringLiteral("quilem")), output(fileSystem), window(shell, output, source) {
        shell.SetMessageBoxes(&boxes);
        window.Host().SetServiceInterval(std::chrono::nanoseconds::zero());
        window.SetAboutBox(aboutBox);
    }
    // File > Save makes the chosen folder current.
    ~TWindowFixture() { QDir::setCurrent(startFolder); }

    // Shows the window and makes it the active one, as the event loop does at start-up.
    bool ShowActive() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QString PathOf(const QString& name) const { return dir.filePath(name); }

    // File > Save from the menu, with `path` chosen in the dialog.
    void ChooseOutputFile(const QString& path) {
        window.ApriFileScrittura->SetNextFileName(path);
        window.Save1->trigger();
    }

    QByteArray FileBytes(const QString& name) const {
        QFile file(PathOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QString startFolder = QDir::currentPath();
    QTemporaryDir dir;
    TScriptedBoxes boxes;
    TApplicationShell shell;
    TOutputFile output;
    TRandomSource source;
    TForm1 window;
    TAboutBox aboutBox;
};
