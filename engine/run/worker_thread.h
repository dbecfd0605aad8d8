#pragma once

// The threads of a threaded run, started by one seam so that a test can refuse them.

#include <functional>
#include <thread>

// Starts a worker thread that runs `work`, with the asynchronous signals (an interrupt, a
// hang-up, a timer) blocked in it, so that they reach the calling thread and its handlers;
// throws std::system_error, as std::thread does, when the system has no thread to give.
std::thread StartWorkerThread(std::function<void()> work);
// What starts the workers; a test hands in one that refuses.
using TThreadStart = std::thread (*)(std::function<void()> work);
