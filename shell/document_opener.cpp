#include "shell/document_opener.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <utility>

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// A terminal program draws its screen with escape sequences ("\033[?1049h" first, for lynx);
// a graphical viewer that says something on its output ("Opening in existing browser
// session.") writes plain words.
bool DrawsATerminal(const QByteArray& output) {
    return output.contains('\033');
}

} // namespace

void OpenDocument(const QString& document, QObject& owner, std::function<void(TOpenFailure)> failed) {
    const QString opener = QStandardPaths::findExecutable(QString::fromLatin1(kDocumentOpener));
    if (opener.isEmpty()) {
        // Told from the event loop, as every other failure, so that the caller's handler has
        // ended before the box shows.
        QTimer::singleShot(0, &owner, [failed = std::move(failed)] { failed(ofNoOpener); });
        return;
    }
    auto* process = new QProcess(&owner);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    // Its own session: no controlling terminal, and the group of what it starts is its own, so
    // a terminal program can be ended with it.
    process->setChildProcessModifier([] { ::setsid(); });
    auto drewTerminal = std::make_shared<bool>(false);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, drewTerminal] {
        const QByteArray output = process->readAllStandardOutput();
        if (*drewTerminal)
            return;
        if (!DrawsATerminal(output)) {
            std::fwrite(output.constData(), 1, static_cast<std::size_t>(output.size()), stdout);
            std::fflush(stdout);
            return;
        }
        *drewTerminal = true;
        if (const qint64 group = process->processId(); group > 0)
            ::kill(-static_cast<pid_t>(group), SIGKILL);
    });
    // Each signal is told once: a process that cannot start never finishes, one that started
    // reports no start failure.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failed(ofNoOpener);
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, drewTerminal](int exitCode, QProcess::ExitStatus exitStatus) {
                         process->deleteLater();
                         // What is left of its output may be the first of a terminal's screen.
                         if (!*drewTerminal && DrawsATerminal(process->readAllStandardOutput()))
                             *drewTerminal = true;
                         if (*drewTerminal)
                             failed(ofNeedsTerminal);
                         else if (exitStatus != QProcess::NormalExit || exitCode != 0)
                             failed(ofOpenerFailed);
                     });
    // At the owner's end nobody is left to tell: the callbacks would reach into what has already
    // been taken apart (the owner's boxes). An opener still running then is killed, without a
    // word, and the program's end does not wait for the viewer it may have started.
    QObject::connect(&owner, &QObject::destroyed, process, [process] {
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        process->kill();
        process->waitForFinished();
    });
    process->start(opener, {QString::fromLatin1(QUrl::fromLocalFile(document).toEncoded())});
}
