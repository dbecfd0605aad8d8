#pragma once

// One main window as the program creates it, with the message boxes answered by the test, a
// temporary folder for output files, and every ServiceEvents of a run handed to the toolkit.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "engine/output_file.h"
#include "engine/random_source.h"
#include "scripted_boxes.h"
#include "shell/application_shell.h"
#include "shell/main_window.h"

struct TWindowFixture {
    TWindowFixture() : shell(QStringLiteral("quilem")), window(shell, output, source) {
        shell.SetMessageBoxes(&boxes);
        window.Host().SetServiceInterval(std::chrono::nanoseconds::zero());
    }

    // Shows the window and makes it the active one, as the event loop does at start-up.
    bool ShowActive() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QString PathOf(const QString& name) const { return dir.filePath(name); }

    QByteArray FileBytes(const QString& name) const {
        QFile file(PathOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    TScriptedBoxes boxes;
    TApplicationShell shell;
    TOutputFile output;
    TRandomSource source;
    TForm1 window;
};
