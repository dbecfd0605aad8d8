#pragma once

// A user who acts while a handler runs: calls `step` at every chance that the running handler
// gives the event loop (every ServiceEvents of a run, every open box), until it goes out of scope.

#include <functional>
#include <utility>

#include <QTimer>

class TEveryService {
public:
    explicit TEveryService(std::function<void()> step) : step_(std::move(step)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { step_(); });
        timer_.start();
    }

private:
    std::function<void()> step_;
    QTimer timer_;
};
