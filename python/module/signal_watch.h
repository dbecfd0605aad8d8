#pragma once
// Whether the user pressed Ctrl-C during a long call that runs without the interpreter's lock:
// asked often from deep inside a run, it asks the interpreter only now and then, and only from
// the thread that made the call, the one Python handles signals on. Once it has seen a signal
// it says so for the rest of the call; the interpreter holds the exception to raise.

#include <atomic>
#include <chrono>
#include <thread>

class TSignalWatch {
public:
    TSignalWatch() : caller_(std::this_thread::get_id()), last_(std::chrono::steady_clock::now()) {}

    bool Interrupted();
    // Whether a signal was seen, without asking again.
    bool Seen() const { return interrupted_; }

private:
    static constexpr std::chrono::milliseconds kEvery{20};
    const std::thread::id caller_;
    std::chrono::steady_clock::time_point last_;
    // Read by every thread that asks, set by the calling one.
    std::atomic<bool> interrupted_{false};
};
