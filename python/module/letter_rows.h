#pragma once
// The letters a caller hands to the module, in any of the kinds it takes: a str or bytes (one
// sequence), a list of them, or a uint8 array of ASCII letters, one sequence (1-D) or a row per
// sequence (2-D). The rows are read in place, never copied into Python objects per letter.

#include <cstddef>
#include <cstdint>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <vector>

struct TLetterRows {
    std::vector<const std::uint8_t*> rows; // the first letter of each sequence
    std::vector<std::size_t> lengths;      // the letters of each sequence
    std::vector<bool> isBytes;             // whether each was given as bytes rather than str
    std::size_t length = 0;                // the letters of every sequence, when they are of one length
    bool single = false;                   // one sequence given alone, not in a list or a 2-D array
    pybind11::object keep;                 // what holds the letters while they are read
};

// Reads `sequences`; a refused kind, or sequences of different lengths unless `ragged`, raise
// TypeError or ValueError with the reason. `what` names the call in the message.
TLetterRows ReadLetterRows(const pybind11::handle& sequences, const char* what, bool ragged = false);
