#include "shell/responsive_file_system.h"

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

int TResponsiveFileSystem::OpenForWriting(const std::string& name, int& handle) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return inner_.OpenForWriting(name, handle);
    std::atomic<bool> done{false};
    int error = 0;
    int opened = -1;
    std::thread opener([&] {
        error = inner_.OpenForWriting(name, opened);
        done.store(true);
        // Wakes the loop below, which may be waiting for an event.
        QMetaObject::invokeMethod(
            application, [] {}, Qt::QueuedConnection);
    });
    // The waiting is over at the first event after the file is open; the thread's own event
    // comes last, so the loop never waits after it.
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    opener.join();
    if (error == 0)
        handle = opened;
    return error;
}
