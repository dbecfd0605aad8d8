#pragma once
// One-hot arrays of nucleotide letters, for the models that take sequences as numbers: each
// letter a column of four, a c g t, with u read as t and every other byte (n, a gap, a
// lower-case x) a column of zeros. Plain loops over a table; they hold no Python object and
// run without the interpreter's lock.

#include <cstddef>
#include <cstdint>

// Where the four channels sit in a sequence's block: after each letter's position, as Keras and
// TensorFlow take them (N, L, 4), or before the positions, as PyTorch's Conv1d takes them (N, 4, L).
enum TOneHotLayout { olChannelsLast, olChannelsFirst };

// The channel of a letter, 0 to 3, or -1 for a byte that has none.
int ChannelOf(std::uint8_t letter);

// Writes the block of `length` letters, length * 4 values, every one 0 or 1.
template <class T> void FillOneHot(const std::uint8_t* letters, std::size_t length, TOneHotLayout layout, T* block);

// The letters of a block again: a c g t (u with `rna`) for a column with a single 1, n for a
// column of zeros. Returns the position of the first column that is neither, or `length` when
// every column is one of them.
template <class T>
std::size_t LettersOfOneHot(const T* block, std::size_t length, TOneHotLayout layout, bool rna, std::uint8_t* letters);
