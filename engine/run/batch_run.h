#pragma once

// A generation run for values that do not change while it goes on, as the command line has
// them: a run description (run_description.h) gives the letter source, the records' shape, the
// first record's number and the layout, and no field of the host is read or changed. With the default
// layout and the first record 1 it writes the bytes that RunGeneration writes for the
// pools of the composition that RunGeneration's correction leaves in the fields, with the same
// calls of the host after that correction; the count goes up to 4294967295, and a run can start at any
// record of the run that the same state and values would make (a slice), without drawing the
// records before it. With more than one thread the calling thread and worker threads each draw
// and lay out whole items and write them in turn, in item order (parallel_run.h), with the same
// bytes, messages and field changes, and fewer ServiceEvents calls.

#include "engine/output/byte_stage.h"
#include "engine/output/output_file.h"
#include "engine/random/random_source.h"
#include "engine/run/run_description.h"
#include "engine/run/run_host.h"

// Like RunGeneration after its correction: refuses without an output file, writes the
// records (none and no file touched when WritesNoRecords), says "End."; calls ServiceEvents
// after setting its status, after every 1000th letter, after every record and at the end, and
// reports its progress once the file is open and just before each of those calls within the
// records (with worker threads: both after each of the calling thread's hand-overs instead,
// see parallel_run.h).
// The source stands at the seed: the start of the stream's record 1. The bytes go through
// `stage` on their way to the output file (byte_stage.h), which the run finishes before it
// closes the file; none: straight to it.
// Every failure leaves the run at once as its error object. The source ends where a run from
// record 1 to the last record would leave it.
void RunBatch(TRunHost& host, const TRunDescription& run, TOutputFile& output, TRandomSource& source,
              TByteStage* stage = nullptr);
