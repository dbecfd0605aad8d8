#pragma once

// What the engine needs to make a run of the command line's kind, in one value that every front
// end builds from numbers and the runs hold by const& down to their threads: what the letters are
// drawn from, the records' shape, which of them, their layout, the threads. Every run has a
// shape and a letter source; records of one length are a Uniform shape. Where the bytes go
// through (a byte stage) and where they go (the output file) are the caller's, beside it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/draw/draw_path.h"
#include "engine/draw/markov_chain.h"
#include "engine/output/record_layout.h"
#include "engine/output/record_shape.h"
#include "engine/run/letter_source.h"
#include "engine/run/work_plan.h"
#include "engine/vocabulary.h"

// How a thread that has laid out its item waits for the items before it to be written: spinning
// a while first, then asleep, or asleep at once.
enum TTurnWait { twSpinFirst, twSleep };

struct TRunDescription {
    // What each record's letters are drawn from; never null. Default: the pools of an even
    // composition, DNA.
    std::shared_ptr<const TLetterSource> Letters = DefaultLetters();
    // The records' lengths and names; never null. The run writes records
    // FirstRecord..FirstRecord+Count-1 of it, each of its own length; the file is opened even
    // when every record of a named shape is empty, and not for records of length 0 of a Uniform
    // one.
    std::shared_ptr<const TRecordShape> Shape = NoRecords();
    // 1 or more; the last record's number, FirstRecord + Count - 1, must fit in 32 bits.
    std::uint32_t FirstRecord = 1;
    std::uint32_t Count = 0;
    TRecordLayout Layout;
    // The run's records are every RecordStep-th record of the stream that the source starts, from
    // its record StreamOffset + 1 on: record K is stream record (K - 1) * RecordStep +
    // StreamOffset + 1. RecordStep 2 writes one mate of each pair (MateRun). 1 and 0 with a named
    // shape.
    std::uint32_t RecordStep = 1;
    std::uint32_t StreamOffset = 0;
    // 1 draws and writes on the calling thread; more draw and write in turn on the calling
    // thread and worker threads, that many in all (at most kMaxThreads).
    std::uint32_t Threads = 1;
    // The path of the pools and letters; none: the path that BuildPool and DrawLetters take.
    std::optional<TDrawPath> DrawPath;
    // The bytes a thread lays out and writes at a time; small values cut long records into
    // pieces.
    std::size_t WorkBytes = kDefaultWorkBytes;
    // None: spin first when every thread has a core of its own, where spinning takes time from
    // nobody; sleep at once otherwise.
    std::optional<TTurnWait> TurnWait;

    static std::shared_ptr<const TLetterSource> DefaultLetters();
    static std::shared_ptr<const TRecordShape> NoRecords();
};

// The same run: the same letters (SameLetters), shape and values.
bool operator==(const TRunDescription& one, const TRunDescription& other);

// The sources of letters, from numbers.
std::shared_ptr<const TLetterSource> PoolLetters(const TComposition& composition, bool rna);
std::shared_ptr<const TLetterSource> MarkovLetters(std::shared_ptr<const TMarkovChain> chain, bool rna);
// Record k of the run's shape drawn from recordChains[k - 1], one for each of its records.
std::shared_ptr<const TLetterSource> RecordMarkovLetters(std::vector<std::shared_ptr<const TMarkovChain>> recordChains,
                                                         bool rna);

// `count` records of `length` letters, numbered from `first` on (first + count - 1 within 32
// bits), drawn from `letters`.
TRunDescription DescribeUniformRun(std::shared_ptr<const TLetterSource> letters, std::uint32_t length,
                                   std::uint32_t count, std::uint32_t first = 1);
// The records first..first+count-1 of `shape`, drawn from `letters`.
TRunDescription DescribeShapedRun(std::shared_ptr<const TLetterSource> letters,
                                  std::shared_ptr<const TRecordShape> shape, std::uint32_t first, std::uint32_t count);

// The run of the first (`mate` 1) or second (2) mates of pairs of `run`'s records: pair K's
// mates are records 2K-1 and 2K of one stream, named K/1 and K/2 to the readers of pairs.
TRunDescription MateRun(TRunDescription run, int mate);

// The stream of the run's records from `seed`, the state at the start of the stream's record 1;
// valid while `run` is.
TRecordStream StreamOf(const TRunDescription& run, std::uint32_t seed);
// The bytes of the run's records in its layout.
std::uint64_t RunBytes(const TRunDescription& run);
// Whether the run writes nothing and leaves the file alone: records of length 0 of a Uniform
// shape.
bool WritesNoRecords(const TRunDescription& run);
// The threads of the run when the user names none: its letter source's choice for its bytes.
std::uint32_t DefaultThreads(const TRunDescription& run);
