#pragma once
// Whether the user pressed Ctrl-C during a long call that runs without the interpreter's lock:
// asked often from deep inside a run, it asks the interpreter only now and then, and only from
// the thread that made the call, the one Python handles signals on. Once it has seen a signal
// it says so for the rest of the call; the interpreter holds the exception to raise.

#include <chrono>
#include <thread>

class TSignalWatch {
public:
    TSignalWatch() : caller_(std::this_thread::get_id()), last_(std::chrono::steady_clock::now()) {}

    bool Interrupted();

private:
    static constexpr std::chrono::milliseconds kEvery{20};
    const std::thread::id caller_;
    std::chrono::steady_clock::time_point last_;
    bool interrupted_ = false;
};
