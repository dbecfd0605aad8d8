/*
 * Checks for a pending Ctrl-C at most once in 20 ms, taking the interpreter's lock just for the
 * check and latching a hit.
 */
#include "python/module/signal_watch.h"

#include <pybind11/pybind11.h>

bool TSignalWatch::Interrupted() {
    if (interrupted_ || std::this_thread::get_id() != caller_) {
        return interrupted_;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kEvery) {
        return false;
    }
    last_ = now;
    pybind11::gil_scoped_acquire acquire;
    interrupted_ = PyErr_CheckSignals() != 0;
    return interrupted_;
}
