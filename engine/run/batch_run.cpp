/*
 * Writes the records of a run description to the output file and then moves the random source to
 * where the stream stands after the last of them. With one thread, a letter fill draws each record
 * into a buffer, whose bytes go through the stage, if there is one, to the file; with more threads
 * the parallel writer does this part. RunAndClose wraps the work and tells the host how it ended.
 */
#include "engine/run/batch_run.h"

#include <functional>
#include <memory>

#include "engine/output/record_buffer.h"
#include "engine/run/generation_run.h"
#include "engine/run/parallel_run.h"
#include "engine/vocabulary.h"

static TRunOutcome WriteBatch(TRunHost& host, const TRunDescription& run, TOutputFile& output, TRandomSource& source,
                              TByteStage* stage) {
    if (!StartRun(host))
        return {reRefused};

    const TRecordStream stream = StreamOf(run, source.State());
    if (!WritesNoRecords(run)) {
        const TRecordShape& shape = *run.Shape;
        output.Open();
        const std::uint64_t first = run.FirstRecord;
        // One past the last record, in 64 bits so that a last record of 4294967295 does not wrap
        // it to 0.
        const std::uint64_t end = first + run.Count;
        const std::uint64_t lettersBefore = shape.LettersBefore(first);
        TRunProgress progress{0, run.Count, 0, shape.LettersBefore(end) - lettersBefore};
        host.Progress(progress);
        if (run.Threads > 1) {
            WriteRecordsInParallel(run, stream.Seed, output, host, stage);
        } else {
            const std::unique_ptr<TByteStage::TWork> work = stage ? stage->NewWork() : nullptr;
            std::uint64_t offset = 0;
            const auto write = [&](std::string_view bytes) {
                if (stage == nullptr) {
                    output.Write(bytes);
                    return;
                }
                stage->Prepare(*work, offset, bytes);
                stage->Pass(*work, output);
                offset += bytes.size();
            };
            TRecordBuffer buffer(run.Layout, write, run.WorkBytes, run.DrawPath);
            const std::unique_ptr<TLetterFill> fill = run.Letters->NewFill(stream, run.DrawPath);
            // The buffer notifies after every kNotifyEvery letters of a record.
            const std::function<void()> lettersMade = [&] {
                progress.LettersDone += kNotifyEvery;
                host.Progress(progress);
                host.ServiceEvents();
            };
            std::uint64_t lettersDone = 0;
            for (std::uint64_t number = first; number < end; ++number) {
                lettersDone += fill->AppendRecord(buffer, static_cast<std::uint32_t>(number), lettersMade);
                ++progress.RecordsDone;
                // Replaces the running figure with the exact one: a record of 2500 letters has
                // added only 2000 through lettersMade.
                progress.LettersDone = lettersDone;
                host.Progress(progress);
                host.ServiceEvents();
            }
            // Must come before the stage is finished and the file closed, or the last bytes would
            // miss both.
            buffer.Flush();
        }
        if (stage != nullptr)
            stage->Finish(output);
        output.Close();
        // Neither the fill nor the parallel writer is given the source, so it still stands at the
        // seed here.
        source.Seed(run.Letters->RecordState(stream, end));
    }
    return {reCompleted};
}

void RunBatch(TRunHost& host, const TRunDescription& run, TOutputFile& output, TRandomSource& source,
              TByteStage* stage) {
    RunAndClose(host, [&] { return WriteBatch(host, run, output, source, stage); });
}
