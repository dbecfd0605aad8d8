#include "shell/document_opener.h"

#include <utility>

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

void OpenDocument(const QString& document, QObject& owner, std::function<void(TOpenFailure)> failed) {
    const QString opener = QStandardPaths::findExecutable(QString::fromLatin1(kDocumentOpener));
    if (opener.isEmpty()) {
        // Told from the event loop, as every other failure, so that the caller's handler has
        // ended before the box shows.
        QTimer::singleShot(0, &owner, [failed = std::move(failed)] { failed(ofNoOpener); });
        return;
    }
    auto* process = new QProcess(&owner);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Each signal is told once: a process that cannot start never finishes, one that started
    // reports no start failure.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failed(ofNoOpener);
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus exitStatus) {
                         process->deleteLater();
                         if (exitStatus != QProcess::NormalExit || exitCode != 0)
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
