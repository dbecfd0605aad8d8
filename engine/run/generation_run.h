#pragma once

// One generation run, from the host's fields to the written file: corrects the composition to
// a sum of 100 (rewriting the fields it changes), refuses without an output file, then writes
// one record per sequence until all are written or the host asks it to stop. Every failure
// leaves the run at once as its error object; nothing is undone. The run keeps nothing between
// calls and never reseeds the source.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/draw/sequence_generator.h"
#include "engine/output/output_file.h"
#include "engine/random/random_source.h"
#include "engine/run/run_host.h"

void RunGeneration(TRunHost& host, TOutputFile& output, TRandomSource& source);

// What the desktop's run does first: corrects the composition, refuses without an output file
// (nothing), and says that it is computing. Gives the composition that the corrected fields
// hold.
std::optional<TComposition> BeginRun(TRunHost& host);
// What every run does once it has its composition: refuses without an output file (false), or
// says that it is computing. Shared with the batch run, so both speak alike.
bool StartRun(TRunHost& host);
// What every run does last: "Ready" and "End.".
void EndRun(TRunHost& host);
// The information box of a run that the host stopped: how many of the records asked for it
// wrote.
std::string StoppedMessage(std::uint32_t written, std::uint32_t asked);

// The correction of the four percent fields; part of RunGeneration, open for tests.
void CorrectComposition(TRunHost& host);

// One record's composition: the low 8 bits of each percent field, not corrected.
TComposition ReadRecordComposition(TRunHost& host);
// The same, for a run whose fields the user may be editing: a field whose text is not (yet) a
// number gives its value in `last`, the composition of the record before.
TComposition ReadRecordComposition(TRunHost& host, const TComposition& last);
