#pragma once

// A generation run for values that do not change while it goes on, as the command line has
// them: the composition, the RNA switch, the length, the number of records, the first record's
// number and the layout are given, and no field of the host is read or changed. With the default
// layout and the first record 1 it writes the bytes that RunGeneration writes for the
// composition that RunGeneration's correction leaves in the fields, with the same calls of the
// host after that correction; the count goes up to 4294967295, and a run can start at any
// record of the run that the same state and values would make (a slice), without drawing the
// records before it. With more than one thread the calling thread and worker threads each draw
// and lay out whole items and write them in turn, in item order (parallel_run.h), with the same
// bytes, messages and field changes, and fewer ServiceEvents calls.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/draw/draw_path.h"
#include "engine/draw/markov_chain.h"
#include "engine/output/given_letters.h"
#include "engine/output/output_file.h"
#include "engine/output/record_layout.h"
#include "engine/output/record_shape.h"
#include "engine/random/random_source.h"
#include "engine/run/parallel_run.h"
#include "engine/run/run_host.h"
#include "engine/vocabulary.h"

struct TBatchValues {
    // Each record's composition, as it is: a composition that does not add up to 100 is drawn
    // as BuildPool draws it.
    TComposition Composition{25, 25, 25, 25};
    bool Rna = false; // u in place of t
    std::uint32_t Length = 0;
    std::uint32_t Count = 0;
    // 1 or more; the last record's number, FirstRecord + Count - 1, must fit in 32 bits.
    std::uint32_t FirstRecord = 1;
    TRecordLayout Layout;
    // The run's records are every RecordStep-th record of the stream that the source starts:
    // record K is stream record (K - 1) * RecordStep + 1. 2 writes one mate of each pair, the
    // other mate's run starting one record's draws later.
    std::uint32_t RecordStep = 1;
    // 1 draws and writes on the calling thread; more draw and write in turn on the calling
    // thread and worker threads, that many in all (at most kMaxThreads).
    std::uint32_t Threads = 1;
    // The path of the pools and letters; none: the path that BuildPool and DrawLetters take.
    std::optional<TDrawPath> DrawPath;
    // The bytes a thread lays out and writes at a time; small values cut long records into
    // pieces.
    std::size_t WorkBytes = kDefaultWorkBytes;
    // Where the bytes go through on their way to the output file (byte_stage.h); none: straight
    // to it. The run finishes it before it closes the file.
    TByteStage* Stage = nullptr;
    // How the threads wait for their turn (parallel_run.h); none: as the cores allow.
    std::optional<TTurnWait> TurnWait;
    // The Markov chain that the letters follow, one draw each and no pool (markov_letters.h),
    // which the caller keeps for the run; none: the pools of the composition.
    const TMarkovChain* Chain = nullptr;
    // Records of different lengths, with their names or without (record_shape.h): the run
    // writes records FirstRecord..FirstRecord+Count-1 of this shape, each of its own length
    // (Length is not read; the file is opened even when every record is empty), which the caller
    // keeps for the run; none: Count records of Length.
    const TRecordShape* Shape = nullptr;
    // Letters the records are given (given_letters.h), with a shape: no pool and no draw of the
    // source; the caller keeps them for the run. None: drawn.
    TGivenLetters* Given = nullptr;
};

// Like RunGeneration after its correction: refuses without an output file, writes the
// records (none and no file touched when the length is 0), says "End."; calls ServiceEvents
// after setting its status, after every 1000th letter, after every record and at the end, and
// reports its progress once the file is open and just before each of those calls within the
// records (with worker threads: both after each of the calling thread's hand-overs instead,
// see parallel_run.h).
// Every failure leaves the run at once as its error object. The source ends where a run from
// record 1 to the last record would leave it.
void RunBatch(TRunHost& host, const TBatchValues& values, TOutputFile& output, TRandomSource& source);
