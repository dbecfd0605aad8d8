#include "engine/run/batch_run.h"

#include <functional>
#include <memory>
#include <optional>

#include "engine/draw/markov_letters.h"
#include "engine/draw/record_pools.h"
#include "engine/draw/sequence_generator.h"
#include "engine/output/record_buffer.h"
#include "engine/random/random_jump.h"
#include "engine/run/generation_run.h"
#include "engine/vocabulary.h"

namespace {

constexpr std::uint64_t kPeriod = std::uint64_t{1} << 32;

std::uint64_t RecordDraws(const TBatchValues& values) {
    return values.Chain != nullptr ? ChainDrawsPerRecord(values.Length) : DrawsPerRecord(values.Length);
}

} // namespace

static TRunOutcome WriteBatch(TRunHost& host, const TBatchValues& values, TOutputFile& output, TRandomSource& source) {
    if (!StartRun(host))
        return {reRefused};

    if (values.Length != 0) {
        const TComposition& composition = values.Composition;
        const bool rna = values.Rna;
        output.Open();
        // The draws of the records before the first one, skipped in one step; the source
        // repeats after 2^32 draws, so only their count modulo 2^32 matters.
        const std::uint64_t draws = RecordDraws(values);
        const std::uint64_t step = draws * values.RecordStep;
        const std::uint64_t skipped = (std::uint64_t{values.FirstRecord} - 1) * step;
        source.Seed(StateAfter(source.State(), skipped % kPeriod));

        TRunProgress progress{0, values.Count, 0, std::uint64_t{values.Count} * values.Length};
        host.Progress(progress);
        if (values.Threads > 1) {
            TParallelJob job;
            job.Composition = composition;
            job.Rna = rna;
            job.Length = values.Length;
            job.Count = values.Count;
            job.FirstRecord = values.FirstRecord;
            job.Layout = values.Layout;
            job.StartState = source.State();
            job.DrawPath = values.DrawPath;
            job.Stage = values.Stage;
            job.TurnWait = values.TurnWait;
            job.Chain = values.Chain;
            job.RecordStep = values.RecordStep;
            WriteRecordsInParallel(job, values.Threads, output, host, values.WorkBytes);
            source.Seed(StateAfter(job.StartState, std::uint64_t{values.Count} * step % kPeriod));
        } else {
            const std::unique_ptr<TByteStage::TWork> work = values.Stage ? values.Stage->NewWork() : nullptr;
            std::uint64_t offset = 0;
            const auto write = [&](std::string_view bytes) {
                if (values.Stage == nullptr) {
                    output.Write(bytes);
                    return;
                }
                values.Stage->Prepare(*work, offset, bytes);
                values.Stage->Pass(*work, output);
                offset += bytes.size();
            };
            TRecordBuffer buffer(values.Layout, write, values.WorkBytes, values.DrawPath);
            std::optional<TRecordPools> pools;
            if (values.Chain == nullptr)
                pools.emplace(values.DrawPath, composition, rna, values.Length, values.RecordStep);
            const TChainLetters chainLetters = ChainLetters(rna);
            // The buffer notifies after every kNotifyEvery letters of a record.
            const std::function<void()> lettersMade = [&] {
                progress.LettersDone += kNotifyEvery;
                host.Progress(progress);
                host.ServiceEvents();
            };
            const std::uint64_t end = std::uint64_t{values.FirstRecord} + values.Count;
            for (std::uint64_t number = values.FirstRecord; number < end; ++number) {
                if (values.Chain != nullptr) {
                    TChainContext context;
                    buffer.AppendChainPiece(static_cast<std::uint32_t>(number), *values.Chain, chainLetters,
                                            values.Length, 0, values.Length, context, source, lettersMade);
                    buffer.AppendQuality(values.Length, 0, values.Length);
                } else {
                    buffer.Append(static_cast<std::uint32_t>(number), pools->Next(source), values.Length, source,
                                  lettersMade);
                }
                // The stream's records between two of the run's.
                if (values.RecordStep > 1)
                    source.Seed(StateAfter(source.State(), (step - draws) % kPeriod));
                ++progress.RecordsDone;
                progress.LettersDone = std::uint64_t{progress.RecordsDone} * values.Length;
                host.Progress(progress);
                host.ServiceEvents();
            }
            buffer.Flush();
        }
        if (values.Stage != nullptr)
            values.Stage->Finish(output);
        output.Close();
    }
    return {reCompleted};
}

void RunBatch(TRunHost& host, const TBatchValues& values, TOutputFile& output, TRandomSource& source) {
    RunAndClose(host, [&] { return WriteBatch(host, values, output, source); });
}
