#pragma once

// One generation run, from the host's fields to the written file: corrects the composition to
// a sum of 100 (rewriting the fields it changes), refuses without an output file, then writes
// one record per sequence. Every failure leaves the run at once as its error object; nothing
// is undone. The run keeps nothing between calls and never reseeds the source.

#include <cstdint>

#include "engine/output_file.h"
#include "engine/random_source.h"
#include "engine/run_host.h"
#include "engine/sequence_generator.h"

void RunGeneration(TRunHost& host, TOutputFile& output, TRandomSource& source);

// What every run does first: corrects the composition, refuses without an output file (false),
// and says that it is computing. Shared with the batch run, so both speak alike.
bool BeginRun(TRunHost& host);
// What every run does last: "Ready" and "End.".
void EndRun(TRunHost& host);

// The correction of the four percent fields; part of RunGeneration, open for tests.
void CorrectComposition(TRunHost& host);

// One record's composition: the low 8 bits of each percent field, not corrected.
TComposition ReadRecordComposition(TRunHost& host);
