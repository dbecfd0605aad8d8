#pragma once

// How a threaded run is cut into items, each laid out in one buffer and written in one turn.

#include <cstddef>
#include <cstdint>

#include "engine/output/record_layout.h"

// The bytes that a thread lays out at a time: records go together in the whole number that
// comes nearest this size (at most one and a half times it), and a longer record is cut into
// pieces of about this size. Smaller buffers cost a write call each, and every write from
// another core than the last one costs more in the kernel; larger ones no longer fit the cache
// of the core that drew them when it writes them. A short run takes smaller ones, so that
// every thread gets several.
inline constexpr std::size_t kDefaultWorkBytes = std::size_t{1} << 20;
// The threads' work sizes together stay within this, so their buffers within one and a half
// times it.
inline constexpr std::size_t kWorkBytesInFlight = std::size_t{16} << 20;
// The most worker threads a run takes.
inline constexpr std::uint32_t kMaxThreads = 64;

// What is cut: Count records of Length letters (1 or more) from number FirstRecord on.
struct TWorkShape {
    std::uint32_t Length = 1;
    std::uint32_t Count = 0;
    std::uint32_t FirstRecord = 1;
    TRecordLayout Layout;
};

// How the run is cut: either items of RecordsPerItem whole records, or, for records longer
// than an item's size, items of one piece of LettersPerPiece letters (the last piece of a
// record shorter), PiecesPerRecord to a record: LetterPieces of letters, and in FASTQ as many
// again of their qualities. No items: nothing to write.
struct TWorkPlan {
    std::uint64_t Items = 0;
    std::uint32_t RecordsPerItem = 1;
    std::uint32_t PiecesPerRecord = 1;
    std::uint32_t LettersPerPiece = 0;
    std::size_t Capacity = 1;  // the most bytes an item can have
    std::uint32_t Threads = 1; // the threads that share the items, never more than the items
    std::uint32_t LetterPieces = 1;
};

// Cuts the run for `threads` threads (clamped to 1..kMaxThreads) in items of about `workBytes`:
// all threads' items together within kWorkBytesInFlight, a short run in smaller items so that
// every thread gets several, and as many items as the threads share evenly.
TWorkPlan PlanWork(const TWorkShape& shape, std::uint32_t threads, std::size_t workBytes);
