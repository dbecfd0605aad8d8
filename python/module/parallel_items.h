#pragma once
// Items of a long call spread over threads, the calling one among them: each thread takes the
// next item until none is left. The calling thread looks for Ctrl-C between its items (the
// signal watch), and on a signal every thread stops after its item; so does every thread after
// one's failure, which is thrown again here.

#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "python/module/signal_watch.h"

// Runs work(thread, item) for every item in [0, count) on `threads` threads, numbered from 0;
// false when Ctrl-C stopped it, and the interpreter holds the exception to raise.
template <class TWork> bool RunItemsOnThreads(std::size_t count, unsigned threads, TSignalWatch& watch, TWork&& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto take = [&](unsigned thread, bool watching) {
        try {
            for (std::size_t item = next++; item < count && !stop; item = next++) {
                work(thread, item);
                if (watching && watch.Interrupted()) {
                    stop = true;
                }
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) {
                failure = std::current_exception();
            }
            stop = true;
        }
    };
    std::vector<std::thread> workers;
    for (unsigned thread = 1; thread < threads; ++thread) {
        try {
            workers.emplace_back(take, thread, false);
        } catch (const std::system_error&) {
            // A thread that the system will not start leaves its share to the others.
            break;
        }
    }
    take(0, true);
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return !watch.Seen();
}
