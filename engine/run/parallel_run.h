#pragma once

// The records of a batch run drawn and written on several threads, the calling one among
// them, so that every core draws and the next buffers are drawn while the last one is written.
//
// A record's bytes depend only on its number, its name and length, the layout and the state at
// its start, which its letter source gives (letter_source.h); so the run is cut into buffers of
// whole records, or of pieces of one long record, each drawn by the source's fill from the state
// that a jump ahead gives (a piece of a pool's record rebuilds the record's pool; a piece of a
// chain's record starts from the context that ChainContextAt finds). Each thread hands its buffer to the output file
// when the buffers before it are written, so they go in order: the bytes are those of the single-thread run for every
// number of threads, every layout and every draw path. A thread has one buffer, and all of them together stay within a
// fixed size, whatever the number of threads.

#include <cstddef>
#include <cstdint>

#include "engine/output/byte_stage.h"
#include "engine/output/output_file.h"
#include "engine/run/run_description.h"
#include "engine/run/run_host.h"
#include "engine/run/work_plan.h"
#include "engine/run/worker_thread.h"

// Writes the run's records into `output` (open) on run.Threads threads (1..kMaxThreads), the
// calling one and the others workers, in buffers of about run.WorkBytes, from `seed`, the state
// at the start of the stream's record 1; through `stage` when there is one, which the caller
// finishes. Workers that cannot be started (a limit on threads or on memory) leave their share
// to the others: the run goes on with those it has, the calling one at least, and its bytes are
// the same. Calls the host on the calling thread only, never while another thread writes: after
// each of its own hand-overs it reports the records and letters written so far (Progress) and
// calls ServiceEvents once, and at the end it does both again should other threads have written
// since. The first failure, of a write, of the host or of a worker, stops the threads and leaves
// as its error object; no buffer after it is written.
void WriteRecordsInParallel(const TRunDescription& run, std::uint32_t seed, TOutputFile& output, TRunHost& host,
                            TByteStage* stage = nullptr, TThreadStart startThread = StartWorkerThread);
