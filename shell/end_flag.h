#pragma once

// The program's end flag. The shell sets it when it takes the end request from the queue; what
// must close at the end (the message boxes) watches it without knowing who sets it.
// For the user-interface thread only.

#include <QObject>

class TEndFlag : public QObject {
    Q_OBJECT

public:
    bool IsSet() const { return set_; }
    // Sets the flag; the first time, Raised is emitted before Set returns.
    void Set() {
        if (set_)
            return;
        set_ = true;
        emit Raised();
    }

signals:
    void Raised();

private:
    bool set_ = false;
};
