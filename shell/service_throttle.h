#pragma once

// Says when pending events are due to be handed to the toolkit: at the first call, and then
// whenever `interval` has passed since the last time they were. A run asks after every 1000th
// letter; reading a steady clock costs nanoseconds where servicing an empty queue costs
// microseconds, and a few milliseconds are more than any user can tell from at once.

#include <chrono>

class TServiceThrottle {
public:
    using TClock = std::chrono::steady_clock;
    using TNow = TClock::time_point (*)();

    explicit TServiceThrottle(std::chrono::nanoseconds interval, TNow now = &TClock::now)
        : interval_(interval), now_(now) {}

    void SetInterval(std::chrono::nanoseconds interval) { interval_ = interval; }

    bool Due() {
        if (interval_ <= std::chrono::nanoseconds::zero())
            return true;
        const TClock::time_point now = now_();
        if (serviced_ && now - last_ < interval_)
            return false;
        serviced_ = true;
        last_ = now;
        return true;
    }

private:
    std::chrono::nanoseconds interval_;
    TNow now_;
    bool serviced_ = false;
    TClock::time_point last_{};
};
