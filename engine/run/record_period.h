#pragma once

// Where a run meets the period of its random source. The source comes back to every state after
// 2^32 draws, and every record takes DrawsPerRecord(length) of them, counted from the seed at the
// start of record 1. Two things follow, and they are not the same:
// - from the first record that takes a draw past the 2^32-th, letters are made from draws that
//   earlier records already used, so such records are correlated with earlier ones;
// - a record equals an earlier one only when both start from the same state. Records k and j are
//   equal exactly when (k - j) * draws is a multiple of 2^32, so with 2^v the largest power of two
//   that divides the draws, each record repeats the one 2^(32 - v) before it, and none repeats an
//   earlier one that is nearer. With an odd number of draws that is 2^32 records: no record number
//   of 32 bits gets that far.
// With records of different lengths (a shape, record_shape.h) the same holds record by record:
// record k starts DrawsBefore(k) draws after the seed, and records j < k are equal exactly when
// they have the same length and DrawsBefore(k) - DrawsBefore(j) is a multiple of 2^32. That
// difference is at least 2^32, so a record that equals an earlier one also reuses draws: no
// record before FirstReusingDraws can repeat one.

#include <cstdint>
#include <optional>

#include "engine/output/record_shape.h"

// The first of records first..last (of `length` letters) that takes a draw past the 2^32-th;
// nothing when none does.
std::optional<std::uint32_t> FirstRecordReusingDraws(std::uint32_t length, std::uint32_t first, std::uint32_t last);

// How many records apart two equal records are: 2^(32 - v), 1 to 2^32.
std::uint64_t RecordPeriod(std::uint32_t length);

// The same three for records that take `draws` draws each (1 or more): DrawsPerRecord(length) of
// a pool, ChainDrawsPerRecord(length) of a Markov chain. The ones above take the pools' draws.
std::optional<std::uint32_t> FirstRecordReusingDrawsOf(std::uint64_t draws, std::uint32_t first, std::uint32_t last);
std::uint64_t RecordPeriodOf(std::uint64_t draws);

struct TRecordRepeat {
    std::uint32_t Record;  // the first of records first..last that equals an earlier record
    std::uint32_t Repeats; // the earlier record that it equals, RecordPeriod before it
};

// The first of records first..last that equals an earlier record of the run; nothing when none
// does.
std::optional<TRecordRepeat> FirstRepeatedRecord(std::uint32_t length, std::uint32_t first, std::uint32_t last);
std::optional<TRecordRepeat> FirstRepeatedRecordOf(std::uint64_t draws, std::uint32_t first, std::uint32_t last);

// The same for the records first..last (1..shape.Count()) of a shape, which agree with the ones
// above on a Uniform shape. For a named shape the first is read from the shape; the repeat is
// found by sorting the records up to `last` by length and start state, O(N log N) in time and
// 16 bytes a record for the while, and only when some record of the slice reuses draws. The
// earlier record named is the nearest one that it equals.
std::optional<std::uint32_t> FirstRecordReusingDraws(const TRecordShape& shape, std::uint32_t first,
                                                     std::uint32_t last);
std::optional<TRecordRepeat> FirstRepeatedRecord(const TRecordShape& shape, std::uint32_t first, std::uint32_t last);

// The same for a shape's records whose letters follow a Markov chain: they take their letters'
// draws alone (ChainDrawsPerRecord), so record k starts LettersBefore(k) draws after the seed.
// Records without letters take no draws and repeat nothing.
std::optional<std::uint32_t> FirstRecordReusingChainDraws(const TRecordShape& shape, std::uint32_t first,
                                                          std::uint32_t last);
std::optional<TRecordRepeat> FirstRepeatedChainRecord(const TRecordShape& shape, std::uint32_t first,
                                                      std::uint32_t last);
