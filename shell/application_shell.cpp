/*
 * Runs the event loop and turns a posted end request into an orderly stop. The request sets the
 * end flag when it is delivered, and StopWhenIdle then leaves the loop once conditions allow,
 * tried on delivery, after each handler and by a timer. Messages and reported failures go through
 * one replaceable set of boxes.
 */
#include "shell/application_shell.h"

#include <new>
#include <stdexcept>

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include "fields/errors.h"

namespace {

const QEvent::Type kEndRequest = static_cast<QEvent::Type>(QEvent::registerEventType());

// Rethrows to choose the text by type. The order matters: bad_alloc derives from std::exception
// and would otherwise show its what() text.
QString FailureMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EError& error) {
        return QString::fromStdString(error.Message());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace

QString TitleFromExecutableName(const QString& fileName) {
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString WithFullStop(const QString& message) {
    return QString::fromStdString(WithFullStop(message.toStdString()));
}

// Members are initialised in declaration order: endFlag_ exists before the boxes that take it, and
// realBoxes_ before boxes_ points to it.
TApplicationShell::TApplicationShell(QString title)
    : title_(std::move(title)), realBoxes_(std::make_unique<TQtMessageBoxes>(endFlag_)), boxes_(realBoxes_.get()) {
    stopCheck_.setInterval(20);
    connect(&stopCheck_, &QTimer::timeout, this, &TApplicationShell::StopWhenIdle);
}

TApplicationShell::~TApplicationShell() = default;

void TApplicationShell::SetMessageBoxes(TMessageBoxes* boxes) {
    // A caller's boxes are not owned and must outlive their use here.
    boxes_ = boxes != nullptr ? boxes : realBoxes_.get();
}

void TApplicationShell::PlainMessage(const QString& text) {
    boxes_->Show(bkPlain, title_, text);
}

void TApplicationShell::InformationBox(const QString& text) {
    boxes_->Show(bkInformation, QStringLiteral("Information"), text);
}

TConfirmAnswer TApplicationShell::ConfirmationBox(const QString& text) {
    return boxes_->Show(bkConfirmation, QStringLiteral("Confirm"), text);
}

void TApplicationShell::ErrorBox(const QString& text) {
    boxes_->Show(bkError, title_, text);
}

void TApplicationShell::ServiceEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplicationShell::RequestEnd() {
    QCoreApplication::postEvent(this, new QEvent(kEndRequest));
}

int TApplicationShell::Run(QWidget& mainWindow) {
    mainWindow.show();
    // An end taken before this point found running_ false and stopped nothing, so the loop is not
    // entered.
    if (EndRequested())
        return 0;
    running_ = true;
    const int code = QApplication::exec();
    running_ = false;
    stopCheck_.stop();
    return code;
}

bool TApplicationShell::event(QEvent* event) {
    if (event->type() != kEndRequest)
        return QObject::event(event);
    // A repeated request leaves the flag and timer alone and just tries to stop again.
    if (!EndRequested()) {
        stopCheck_.start();
        endFlag_.Set();
    }
    StopWhenIdle();
    return true;
}

// Handle calls this while its handler still counts as running, so the main loop cannot be stopped
// under the open error box.
void TApplicationShell::ReportFailure(std::exception_ptr failure) noexcept {
    try {
        ErrorBox(WithFullStop(FailureMessage(failure)));
    } catch (...) {
        // Nothing is left to show it with; the loop goes on.
    }
}

// The loop stops only between two events of its own: no handler of ours is running and no
// nested loop (a box, a drag) is open.
void TApplicationShell::StopWhenIdle() {
    // Level 1 is the main loop alone; inside a nested loop the level is higher, and the attempt is
    // left to a later call.
    if (EndRequested() && running_ && handlersRunning_ == 0 && QThread::currentThread()->loopLevel() == 1)
        QCoreApplication::exit(0);
}
