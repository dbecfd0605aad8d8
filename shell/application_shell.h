#pragma once

// The frame of the desktop program: the application title, the event loop and its end, the
// servicing of pending events, the message boxes, and the one place that reports a failure
// escaping from an event handler. For the user-interface thread only.
//
// Ending: RequestEnd queues an end request behind the events already waiting. Whoever takes it
// from the queue (the event loop, ServiceEvents, an open box) sets the end flag; the boxes
// then close by themselves, the handler that is running goes on to its end, and the event loop
// stops once no handler of ours is running.

#include <exception>
#include <memory>

#include <QObject>
#include <QString>
#include <QTimer>

#include "shell/end_flag.h"
#include "shell/message_boxes.h"

class QWidget;

// The application title from the executable's file name: without its folder, cut before its
// first ".", and every character after the first in lower case ("RivIze.Setup.exe" gives
// "Rivize").
QString TitleFromExecutableName(const QString& fileName);

// The error box's text: a "." is added when the message is not empty and the code of its last
// character is above that of "." (46).
QString WithFullStop(const QString& message);

class TApplicationShell : public QObject {
    Q_OBJECT

public:
    explicit TApplicationShell(QString title);
    ~TApplicationShell() override;
    TApplicationShell(const TApplicationShell&) = delete;
    TApplicationShell& operator=(const TApplicationShell&) = delete;

    const QString& Title() const { return title_; }

    // The boxes that Show goes to. A test puts in its own; nullptr restores the real ones.
    void SetMessageBoxes(TMessageBoxes* boxes);
    void PlainMessage(const QString& text);
    void InformationBox(const QString& text);
    TConfirmAnswer ConfirmationBox(const QString& text);
    // `text` is shown as given; failures come here through Handle, with the full stop rule.
    void ErrorBox(const QString& text);

    // Handles the events that are waiting and returns; it never waits for one.
    void ServiceEvents();
    void RequestEnd();
    bool EndRequested() const { return endFlag_.IsSet(); }
    // Raised when the end request is taken from the queue.
    const TEndFlag& EndFlag() const { return endFlag_; }

    // Runs one event handler of ours, where the toolkit hands an event over. A failure that
    // escapes from it is shown in the error box and goes no further: no exception ever unwinds
    // through the toolkit's frames.
    template <class THandler> void Handle(THandler&& handler) noexcept {
        ++handlersRunning_;
        std::exception_ptr failure;
        try {
            handler();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            ReportFailure(failure);
        --handlersRunning_;
        StopWhenIdle();
    }

    // Shows the main window, then handles events until the end flag is set and no handler is
    // running. On this desktop the window manager applies a wish to start maximised or minimised
    // when the window is mapped; the program itself shows it normally.
    int Run(QWidget& mainWindow);

protected:
    bool event(QEvent* event) override;

private:
    void ReportFailure(std::exception_ptr failure) noexcept;
    void StopWhenIdle();

    const QString title_;
    TEndFlag endFlag_;
    std::unique_ptr<TMessageBoxes> realBoxes_;
    TMessageBoxes* boxes_;
    bool running_ = false;
    int handlersRunning_ = 0;
    // Looks again now and then, for an end taken while a loop of the toolkit's own was running.
    QTimer stopCheck_;
};
