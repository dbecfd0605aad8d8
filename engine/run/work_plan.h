#pragma once

// How a threaded run is cut into items, each laid out in one buffer and written in one turn.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/draw/draw_path.h"
#include "engine/output/record_layout.h"
#include "engine/output/record_shape.h"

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

// One item of a run of records of different lengths: Records whole records from number Record
// on, or (Piece) the letters Begin..End-1 of the record Record alone, or in FASTQ (Quality) their
// qualities, which follow the record's pieces of letters. Offset: where its bytes start in the
// run's bytes.
struct TWorkItem {
    std::uint32_t Record = 1;
    std::uint32_t Records = 1;
    bool Piece = false;
    bool Quality = false;
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;
    std::uint64_t Offset = 0;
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

// A run of pools that the user gives no number of threads for takes one for every this many of
// its bytes, and at least one: each thread costs its start, and on a busy machine the wait for
// a core, more than a short run gains from drawing beside the writes. A Markov chain's letters
// cost several times as much to draw, and a short run of them gains from every core.
inline constexpr std::uint64_t kRunBytesPerDefaultThread = std::uint64_t{2} << 20;
// The threads of such a run of `runBytes` bytes, of `most` at most (DefaultThreadCount).
std::uint32_t DefaultThreadsForRun(std::uint64_t runBytes, std::uint32_t most);

// The most threads that a run of pools whose bytes go to the file as they are (no coder) takes
// unless told, on the draw path `path`. The writes go one at a time, and the vector units draw
// letters faster than a file takes them, so one thread draws while another writes; the plain
// loop draws slower and takes a third. More threads only wait for their turn, wake each other
// and take the memory of their buffers: on 15 cores, 1 x 100,000,000 took 1.5 times as long on
// 8 threads as on 2.
std::uint32_t MostPlainOutputThreads(TDrawPath path);

// A cut of records of different lengths: the plan's Items, Capacity and Threads, and the items
// one by one.
struct TShapedWorkPlan {
    TWorkPlan Plan;
    std::vector<TWorkItem> Items;
};

// Cuts the run for `threads` threads (clamped to 1..kMaxThreads) in items of about `workBytes`:
// all threads' items together within kWorkBytesInFlight, a short run in smaller items so that
// every thread gets several, and as many items as the threads share evenly.
TWorkPlan PlanWork(const TWorkShape& shape, std::uint32_t threads, std::size_t workBytes);

// Cuts the records first..first+count-1 of `shape` (named or not) the same way, item by item:
// neighbouring records go together up to about the item's size (at most one and a half times
// it), and a record longer than that is cut into pieces of its own, whatever the records
// beside it are. Memory: one item for about every `workBytes` of the run and every piece.
TShapedWorkPlan PlanShapedWork(const TRecordShape& shape, std::uint32_t first, std::uint32_t count,
                               const TRecordLayout& layout, std::uint32_t threads, std::size_t workBytes);

// The cut of the records first..first+count-1 of any shape: of a Uniform one, PlanWork's items
// of records of one length (Items left empty), which the mates of pairs need; of a named one,
// PlanShapedWork's.
TShapedWorkPlan PlanRunWork(const TRecordShape& shape, std::uint32_t first, std::uint32_t count,
                            const TRecordLayout& layout, std::uint32_t threads, std::size_t workBytes);
