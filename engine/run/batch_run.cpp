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

// The draws from the seed to the start of record `number`: of a shape, as it counts them for
// pools or for a chain's letters alone; of every RecordStep-th record of the stream.
std::uint64_t DrawsBefore(const TBatchValues& values, std::uint64_t number) {
    if (values.Shape == nullptr)
        return (number - 1) * RecordDraws(values) * values.RecordStep;
    const auto record = static_cast<std::uint32_t>(number);
    return values.Chain != nullptr ? values.Shape->LettersBefore(record) : values.Shape->DrawsBefore(record);
}

} // namespace

static TRunOutcome WriteBatch(TRunHost& host, const TBatchValues& values, TOutputFile& output, TRandomSource& source) {
    if (!StartRun(host))
        return {reRefused};

    const TRecordShape* const shape = values.Shape;
    if (values.Length != 0 || shape != nullptr) {
        const TComposition& composition = values.Composition;
        const bool rna = values.Rna;
        output.Open();
        // The draws of the records before the first one, skipped in one step; the source
        // repeats after 2^32 draws, so only their count modulo 2^32 matters.
        const std::uint64_t first = values.FirstRecord;
        const std::uint64_t end = first + values.Count;
        const std::uint64_t skipped = DrawsBefore(values, first);
        const std::uint64_t runDraws = DrawsBefore(values, end) - skipped;
        // The draws from one record's start to the next one's in a run of one length.
        const std::uint64_t draws = RecordDraws(values);
        const std::uint64_t step = draws * values.RecordStep;
        source.Seed(StateAfter(source.State(), skipped % kPeriod));
        // The letters of the records before `number`, from the first.
        const auto lettersTo = [&](std::uint64_t number) {
            if (shape == nullptr)
                return (number - first) * values.Length;
            return shape->LettersBefore(static_cast<std::uint32_t>(number)) -
                   shape->LettersBefore(static_cast<std::uint32_t>(first));
        };

        TRunProgress progress{0, values.Count, 0, lettersTo(end)};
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
            job.Shape = shape;
            job.Given = values.Given;
            job.RecordStep = values.RecordStep;
            WriteRecordsInParallel(job, values.Threads, output, host, values.WorkBytes);
            source.Seed(StateAfter(job.StartState, runDraws));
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
            const bool drawn = values.Chain == nullptr && values.Given == nullptr;
            if (drawn && shape != nullptr)
                pools.emplace(values.DrawPath, composition, rna,
                              [shape](std::uint64_t number) { return shape->DrawsOf(number); });
            else if (drawn)
                pools.emplace(values.DrawPath, composition, rna, values.Length, values.RecordStep);
            const TChainLetters chainLetters = ChainLetters(rna);
            // The buffer notifies after every kNotifyEvery letters of a record.
            const std::function<void()> lettersMade = [&] {
                progress.LettersDone += kNotifyEvery;
                host.Progress(progress);
                host.ServiceEvents();
            };
            for (std::uint64_t number = first; number < end; ++number) {
                const auto record = static_cast<std::uint32_t>(number);
                const std::uint32_t length = shape != nullptr ? shape->Length(record) : values.Length;
                const std::string_view name = shape != nullptr ? shape->Name(record) : std::string_view();
                if (values.Given != nullptr) {
                    buffer.AppendGivenPiece(record, *values.Given, length, 0, length, lettersMade, name);
                    buffer.AppendQuality(length, 0, length);
                } else if (values.Chain != nullptr) {
                    TChainContext context;
                    buffer.AppendChainPiece(record, *values.Chain, chainLetters, length, 0, length, context, source,
                                            lettersMade, name);
                    buffer.AppendQuality(length, 0, length);
                } else if (shape != nullptr) {
                    buffer.Append(record, pools->Next(source, number), length, source, lettersMade, name);
                } else {
                    buffer.Append(record, pools->Next(source), length, source, lettersMade);
                }
                // The stream's records between two of the run's.
                if (values.RecordStep > 1)
                    source.Seed(StateAfter(source.State(), (step - draws) % kPeriod));
                ++progress.RecordsDone;
                progress.LettersDone = lettersTo(number + 1);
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
