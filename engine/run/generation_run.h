#pragma once

// One generation run, from the host's fields to the written file: corrects the composition to
// a sum of 100 (rewriting the fields it changes), refuses without an output file, then writes
// one record per sequence until all are written or the host asks it to stop. Every failure
// leaves the run at once as its error object; nothing is undone. The run keeps nothing between
// calls and never reseeds the source.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/draw/sequence_generator.h"
#include "engine/output/output_file.h"
#include "engine/random/random_source.h"
#include "engine/run/run_host.h"

void RunGeneration(TRunHost& host, TOutputFile& output, TRandomSource& source);

// What the desktop's run does first: corrects the composition and, with an output file chosen,
// says that it is computing and tells the host that it has started. Gives the composition that
// the corrected fields hold; nothing when the run is refused.
std::optional<TComposition> BeginRun(TRunHost& host);
// What every run does once it has its composition: with an output file chosen, says that it is
// computing and tells the host that it has started (true); false when the run is refused.
// Shared with the batch run, so both speak alike.
bool StartRun(TRunHost& host);

// How a run's work ended; the records written of those asked for, which a stopped run tells.
struct TRunOutcome {
    TRunEnd End = reCompleted;
    std::uint32_t Written = 0;
    std::uint32_t Asked = 0;
};

// Does a run's work (`work`, from BeginRun or StartRun to its last record), tells the host how it
// ended, a failure included, and then says the closing words of that end (run_host.h). Every run
// ends through here, so that each tells its end at this one place.
void RunAndClose(TRunHost& host, const std::function<TRunOutcome()>& work);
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
