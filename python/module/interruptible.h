#pragma once
// A long call from Python, in pieces: each piece runs without the interpreter's lock, so that
// other Python threads go on, and between pieces the interpreter is asked for a signal that
// arrived, so that Ctrl-C stops the call with KeyboardInterrupt rather than at its end.

#include <algorithm>
#include <cstddef>
#include <pybind11/pybind11.h>

// Runs work(begin, end) over [0, total) in pieces of at most `piece` items.
template <class TWork> void RunInPieces(std::size_t total, std::size_t piece, TWork&& work) {
    for (std::size_t begin = 0; begin < total; begin += piece) {
        const std::size_t end = std::min(total, begin + piece);
        {
            pybind11::gil_scoped_release release;
            work(begin, end);
        }
        if (PyErr_CheckSignals() != 0) {
            throw pybind11::error_already_set();
        }
    }
}
