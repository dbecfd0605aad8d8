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

#include <cstdint>
#include <optional>

// The first of records first..last (of `length` letters) that takes a draw past the 2^32-th;
// nothing when none does.
std::optional<std::uint32_t> FirstRecordReusingDraws(std::uint32_t length, std::uint32_t first, std::uint32_t last);

// How many records apart two equal records are: 2^(32 - v), 1 to 2^32.
std::uint64_t RecordPeriod(std::uint32_t length);

struct TRecordRepeat {
    std::uint32_t Record;  // the first of records first..last that equals an earlier record
    std::uint32_t Repeats; // the earlier record that it equals, RecordPeriod before it
};

// The first of records first..last that equals an earlier record of the run; nothing when none
// does.
std::optional<TRecordRepeat> FirstRepeatedRecord(std::uint32_t length, std::uint32_t first, std::uint32_t last);
