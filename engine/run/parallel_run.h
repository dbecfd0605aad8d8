#pragma once

// The records of a batch run drawn and written on several threads, the calling one among
// them, so that every core draws and the next buffers are drawn while the last one is written.
//
// Every record takes 100 + length draws, and its bytes depend only on its number, its pool,
// its length, the layout and the state at its start; so the run is cut into buffers of whole
// records, or of pieces of one long record, each drawn from the state that a jump ahead gives
// (a piece starting at letter L of a record rebuilds the record's pool, 100 draws, and jumps L
// draws further; a record of a Markov chain takes its length in draws and no pool, and a piece
// of one starts from the context that ChainContextAt finds). Each thread hands its buffer to the output file when the
// buffers before it are written, so they go in order: the bytes are those of the single-thread run for every number of
// threads, every layout and every draw path. A thread has one buffer, and all of them together stay within a fixed
// size, whatever the number of threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "engine/draw/draw_path.h"
#include "engine/draw/markov_chain.h"
#include "engine/draw/sequence_generator.h"
#include "engine/output/byte_stage.h"
#include "engine/output/given_letters.h"
#include "engine/output/output_file.h"
#include "engine/output/record_layout.h"
#include "engine/output/record_shape.h"
#include "engine/run/run_host.h"
#include "engine/run/work_plan.h"
#include "engine/run/worker_thread.h"

// How a thread that has laid out its item waits for the items before it to be written: spinning
// a while first, then asleep, or asleep at once.
enum TTurnWait { twSpinFirst, twSleep };

struct TParallelJob {
    TComposition Composition;
    bool Rna = false;
    std::uint32_t Length = 1; // 1 or more
    std::uint32_t Count = 0;
    std::uint32_t FirstRecord = 1;
    TRecordLayout Layout;
    // The state at the start of the first record.
    std::uint32_t StartState = 0;
    // The path of the pools and letters; none: the path that BuildPool and DrawLetters take.
    std::optional<TDrawPath> DrawPath;
    // Where the bytes go through on their way to the output file; none: straight to it. The
    // caller finishes the stage.
    TByteStage* Stage = nullptr;
    // None: spin first when every thread has a core of its own, where spinning takes time from
    // nobody; sleep at once otherwise.
    std::optional<TTurnWait> TurnWait;
    // The Markov chain that the letters follow (one draw each, no pool); none: the pools. A
    // piece of a long record then starts from the context that ChainContextAt finds.
    const TMarkovChain* Chain = nullptr;
    // Every RecordStep-th record of the stream from StartState on (batch_run.h).
    std::uint32_t RecordStep = 1;
    // Records of different lengths, with names or without: the job's records are
    // FirstRecord..FirstRecord+Count-1 of this shape, each of its own length (Length is not
    // read), and their draws follow one another as the shape counts them. None: Count records
    // of Length. The caller keeps it for the run. Not with a RecordStep other than 1, nor in
    // FASTQ, whose quality pieces the shaped items leave out (the command line refuses both).
    const TRecordShape* Shape = nullptr;
    // With a shape, letters the records are given rather than drawn (batch_run.h).
    TGivenLetters* Given = nullptr;
};

// Writes the job's records into `output` (open) on `threads` threads (1..kMaxThreads), the
// calling one and `threads` - 1 workers, in buffers of about `workBytes`. Workers that cannot
// be started (a limit on threads or on memory) leave their share to the others: the run goes on
// with those it has, the calling one at least, and its bytes are the same. Calls the host on
// the calling thread only, never while another thread writes: after each of its own
// hand-overs it reports the records and letters written so far (Progress) and calls
// ServiceEvents once, and at the end it does both again should other threads have written
// since. The first failure, of a write, of the host or of a worker, stops the threads and
// leaves as its error object; no buffer after it is written.
void WriteRecordsInParallel(const TParallelJob& job, std::uint32_t threads, TOutputFile& output, TRunHost& host,
                            std::size_t workBytes = kDefaultWorkBytes, TThreadStart startThread = StartWorkerThread);
