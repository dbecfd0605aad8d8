#include "cli/app/cli_app.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/app/run_check.h"
#include "cli/input/shuffle_input.h"
#include "cli/options/described_run.h"
#include "cli/output/file_refusal.h"
#include "cli/output/interrupt_cleanup.h"
#include "cli/output/run_pipeline.h"
#include "cli/output/second_mates_file.h"
#include "cli/output/side_file.h"
#include "cli/output/stale_side_files.h"
#include "cli/output/stdout_file_system.h"
#include "cli/provenance/run_report.h"
#include "cli/run/cli_host.h"
#include "cli/run/cli_seed.h"
#include "engine/draw/draw_path.h"
#include "engine/draw/markov_chain_text.h"
#include "engine/output/record_shape.h"
#include "engine/run/batch_run.h"
#include "engine/run/record_period.h"
#include "engine/run/shape_text.h"
#include "engine/vocabulary.h"
#include "fields/errors.h"

namespace {

// Records past the period are said to be correlated with earlier ones, and a record that equals
// an earlier one is named with it: the two are not the same, and the second comes much later
// unless the draws of a record hold a high power of two.
// `draws`: those of one record, of its pool and letters or of a chain's letters.
void WarnOfThePeriod(TCliMessages& messages, std::uint64_t draws, std::uint32_t first, std::uint32_t last) {
    if (const auto reusing = FirstRecordReusingDrawsOf(draws, first, last))
        messages.Note("warning: the random source repeats its draws after 4294967296: records from " +
                      std::to_string(*reusing) +
                      " on are made from draws that earlier records already used, and correlated with them");
    if (const auto repeat = FirstRepeatedRecordOf(draws, first, last))
        messages.Note("warning: records from " + std::to_string(repeat->Record) + " on repeat earlier ones: record " +
                      std::to_string(repeat->Record) + " equals record " + std::to_string(repeat->Repeats) +
                      ", and each later one the record " + std::to_string(RecordPeriodOf(draws)) + " before it");
}

// The same for records of different lengths: record k starts where the draws of the records
// before it end, so a repeat has no period to tell.
void WarnOfThePeriod(TCliMessages& messages, const TRecordShape& shape, bool chain, std::uint32_t first,
                     std::uint32_t last) {
    const auto named = [&shape](std::uint32_t number) {
        return std::to_string(number) + " (" + std::string(shape.Name(number)) + ")";
    };
    const auto reusing =
        chain ? FirstRecordReusingChainDraws(shape, first, last) : FirstRecordReusingDraws(shape, first, last);
    if (reusing)
        messages.Note("warning: the random source repeats its draws after 4294967296: records from " + named(*reusing) +
                      " on are made from draws that earlier records already used, and correlated with them");
    const auto repeat = chain ? FirstRepeatedChainRecord(shape, first, last) : FirstRepeatedRecord(shape, first, last);
    if (repeat)
        messages.Note("warning: record " + named(repeat->Record) + " repeats an earlier one: it equals record " +
                      named(repeat->Repeats));
}

// Feeds the run's facts into the report when a run ends, whichever way it ends. After a
// failure they are those of the file as it is left: the records that it holds whole, its bytes
// and their hash, and the letters of those records.
class TReportOnExit {
public:
    TReportOnExit(TRunFacts* facts, const std::optional<TLetterTally>& tally, const THashingFileSystem& hashing)
        : facts_(facts), tally_(tally), hashing_(hashing), start_(std::chrono::steady_clock::now()) {}

    // The exit status, after the facts are taken; `records`: the whole records that the file holds.
    int End(int status, bool completed, std::uint64_t records, const std::string& error = {}) {
        if (facts_ == nullptr)
            return status;
        facts_->WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        facts_->Completed = completed;
        facts_->ExitStatus = status;
        facts_->Error = error;
        facts_->Records = records;
        facts_->BytesWritten = hashing_.Bytes();
        facts_->Sha256 = hashing_.HexDigest();
        if (tally_) {
            facts_->Letters = tally_->Letters();
            facts_->UncompressedBytes = tally_->Bytes();
        }
        return status;
    }

private:
    TRunFacts* const facts_;
    const std::optional<TLetterTally>& tally_;
    const THashingFileSystem& hashing_;
    const std::chrono::steady_clock::time_point start_;
};

// Which mate of each pair a run writes, with --paired.
struct TMateRun {
    int Mate = 0; // 1 or 2; 0 for single reads
    // The seed of both mates' runs when none was given, drawn once for the two.
    std::optional<std::uint32_t> Seed;
    // The file is written under a temporary name that a failure removes, and is told by this one.
    std::string ShownName;
};

// The state at the start of the stream's record 1: -s, or drawn and told, with the notes of the
// options; the second mates' run says nothing that the first one said.
std::uint32_t SeedOfRun(const TCliOptions& options, const TMateRun& mate, TCliMessages& messages) {
    const bool firstSays = mate.Mate != 2;
    std::uint32_t seed = 0;
    if (options.Seed) {
        seed = *options.Seed;
    } else {
        seed = mate.Seed ? *mate.Seed : ClockAndEntropySeed();
        if (firstSays)
            messages.Note("seed " + std::to_string(seed));
    }
    if (!options.CompositionNote.empty() && firstSays)
        messages.Note(options.CompositionNote);
    for (const std::string& warning : options.Warnings)
        if (firstSays)
            messages.Note(warning);
    return seed;
}

// The warnings of the random source's period for the run's records, when they follow one
// another in one stream. A pair is as a record of both mates' draws; the second mates' run
// warns of nothing.
void WarnOfThePeriod(TCliMessages& messages, const TRunDescription& run, std::uint32_t length, bool firstSays) {
    if (run.Count == 0 || !run.Letters->SharesOneStream())
        return;
    const std::uint32_t lastRecord = run.FirstRecord + run.Count - 1;
    // Records that take their letters' draws alone (a chain's) have none besides them.
    if (run.Shape->Named())
        WarnOfThePeriod(messages, *run.Shape, run.Letters->DrawsOf(0) == 0, run.FirstRecord, lastRecord);
    else if (length != 0 && firstSays)
        WarnOfThePeriod(messages, run.Letters->DrawsOf(length) * run.RecordStep, run.FirstRecord, lastRecord);
}

// What the report takes from before the run: the arguments that make it again, with the seed
// when it was drawn, and the run itself.
void RecordRun(TRunFacts& facts, const TCliOptions& options, std::span<const std::string> args, std::uint32_t seed,
               const TRunDescription& run) {
    facts.Options = options;
    facts.Seed = seed;
    facts.Arguments.assign(args.begin(), args.end());
    if (!options.Seed)
        facts.Arguments.insert(facts.Arguments.end(), {"-s", std::to_string(seed)});
    facts.DrawPath = std::string(DrawPathName(ActiveDrawPath()));
    facts.Run = run;
}

// How a run failed, in the line that tells it, and whether that line names the output file;
// an output that was closed (its reader gone) is told nothing more.
struct TFailure {
    std::string Line;
    bool NamesTheFile = false;
};

TFailure FailureOf(const std::exception_ptr& failure, const TRunPipeline& pipeline) {
    try {
        std::rethrow_exception(failure);
    } catch (const EOutputClosed&) {
        return {};
    } catch (const EError& error) {
        return {pipeline.Describe(error), dynamic_cast<const EInOutError*>(&error) != nullptr};
    } catch (const std::bad_alloc&) {
        // Said of the file, and of what it holds, as a failed write is: the run stops part way
        // through it all the same.
        return {pipeline.ShownText() + ": " + EOutOfMemory().Message(), true};
    } catch (const std::system_error& error) {
        // A lock or a thread that the system refuses (EAGAIN under a process or memory limit).
        return {pipeline.ShownText() + ": " + error.code().message(), true};
    } catch (const std::exception& error) {
        return {WithFullStop(error.what())};
    }
}

// Every failure ends the run where it arose, as in the desktop program; here it ends the
// program too. A failed run leaves its file holding the records that reached it whole (see
// TRunPipeline::KeepWholeRecords); the line says what it holds.
int EndAfterFailure(TFailure failure, TRunPipeline& pipeline, TCliFileSystem& fileSystem, TCliMessages& messages,
                    TReportOnExit& report) {
    if (fileSystem.ReaderGone())
        return report.End(kExitCompleted, false, pipeline.RecordsHeld());
    TOutputFile& output = pipeline.Output();
    const bool opened = output.IsOpen();
    const std::string cutFailure = pipeline.KeepWholeRecords();
    std::string& message = failure.Line;
    if (failure.NamesTheFile && opened && pipeline.Temporary())
        message += "; it is removed, as the second mates' file is put in place only whole";
    else if (failure.NamesTheFile && opened && pipeline.TellsWhatIsKept())
        message += pipeline.KeptText();
    messages.Error(message);
    if (!cutFailure.empty())
        messages.Error(cutFailure);
    try {
        output.Finish();
    } catch (const EError& error) {
        messages.Error(pipeline.Describe(error));
    }
    return report.End(kExitFailed, false, pipeline.RecordsHeld(), message);
}

// The run itself, its index put in place when it completes; with `facts`, what the report says.
int RunRecords(const TCliOptions& options, std::span<const std::string> args, const TCliEnvironment& environment,
               TCliFileSystem& fileSystem, TRunFacts* facts, TSideFile* fai, TSideFile* gzi, const TMateRun& mate) {
    // Records on the terminal that shows the progress would be torn apart by it.
    const bool toStandardOutput = fileSystem.NamesStandardOutput(options.Output);
    std::optional<TProgressDisplay> progress;
    if (!options.Quiet && environment.ErrIsTerminal && !(toStandardOutput && environment.OutIsTerminal))
        progress.emplace(environment.Err, environment.TerminalWidth);
    TCliMessages messages(environment.Err, options.Quiet, progress ? &*progress : nullptr);

    // The values never change during a run, so it goes as one batch; with the desktop
    // program's layout its bytes are the desktop program's.
    const TRunDescription run = DescribeRun(options, mate.Mate);
    TRandomSource source;
    source.Seed(SeedOfRun(options, mate, messages));
    WarnOfThePeriod(messages, run, options.Length, mate.Mate != 2);
    if (facts != nullptr)
        RecordRun(*facts, options, args, source.State(), run);

    TRunPipeline pipeline(run, options, fileSystem, facts != nullptr, mate.ShownName);
    TCliHost host(options.Output, messages, progress ? &*progress : nullptr, fileSystem);
    TReportOnExit report(facts, pipeline.Tally(), pipeline.Hashing());
    // A shape's records are written even when they are all empty; records of length 0 are not.
    const bool noRecords = WritesNoRecords(run);
    try {
        // With length 0 the desktop program leaves the file as it is; here it is created or
        // emptied all the same, so that a pipeline never reads what an earlier run left.
        if (noRecords)
            pipeline.WriteNoRecords();
        RunBatch(host, run, pipeline.Output(), source, pipeline.Stage());
    } catch (...) {
        if (progress)
            progress->Finish();
        return EndAfterFailure(FailureOf(std::current_exception(), pipeline), pipeline, fileSystem, messages, report);
    }
    if (progress)
        progress->Finish();
    const std::uint64_t records = noRecords ? 0 : run.Count;
    if (host.Refused())
        return report.End(kExitFailed, false, 0, WithFullStop("Writing file not selected!"));
    // A run of length 0 or of no records writes no record, and there is nothing to index: the
    // index of an earlier run went when the file was emptied.
    if (pipeline.Indexes() && !noRecords && run.Count != 0 && fai != nullptr) {
        try {
            pipeline.WriteIndex(*fai, gzi);
        } catch (const EError& error) {
            messages.Error(WithFullStop(error.Message()));
            return report.End(kExitFailed, false, records, WithFullStop(error.Message()));
        }
    }
    return report.End(kExitCompleted, true, records);
}

// The second mates' run into `mates` (its temporary file), or straight into the name of
// --paired when that is no regular file; with `told`, what its file holds, nothing when it is
// removed. `fileSystem` keeps the lock of the file past its rename, until the run's end.
int RunSecondMates(const TCliOptions& options, std::span<const std::string> args, const TCliEnvironment& environment,
                   TCliFileSystem& fileSystem, std::optional<std::uint32_t> seed, std::optional<TSideFile>& mates,
                   std::optional<TSideFile>& fai, std::optional<TSideFile>& gzi, TMateFacts* told) {
    TCliOptions second = options;
    second.Output = mates ? mates->Temporary() : *options.Paired;
    second.Extras.Bgzf = options.Extras.PairedBgzf;
    const TMateRun mate{2, seed, mates ? *options.Paired : std::string()};
    if (mates)
        fileSystem.ShowAs(*options.Paired);
    TRunFacts facts;
    int status = RunRecords(second, args, environment, fileSystem, told != nullptr ? &facts : nullptr,
                            fai ? &*fai : nullptr, gzi ? &*gzi : nullptr, mate);
    if (status == kExitCompleted && mates) {
        try {
            mates->Commit();
        } catch (const EError& error) {
            facts.Error = WithFullStop(error.Message());
            TCliMessages(environment.Err, false).Error(facts.Error);
            status = kExitFailed;
        }
    }
    if (told == nullptr)
        return status;
    told->Error = facts.Error;
    // A failed run into the temporary file leaves no file of it.
    if (status == kExitCompleted || !mates) {
        told->Records = facts.Records;
        told->BytesWritten = facts.BytesWritten;
        told->UncompressedBytes = facts.UncompressedBytes;
        told->Sha256 = facts.Sha256;
        told->Letters = facts.Letters;
    }
    return status;
}

} // namespace

int MakeRun(const TCliOptions& options, std::span<const std::string> args, const TCliEnvironment& environment,
            TFileSystem& system, TRunFacts* facts) {
    TCliFileSystem fileSystem(system);
    if (const auto refusal = FileRefusal(options, fileSystem)) {
        TCliMessages(environment.Err, false).Error(*refusal);
        return kExitUsage;
    }
    // The files beside the output are made before anything is written, so that a folder that
    // cannot take one stops the run at once, not after hours.
    const std::optional<std::string>& reportName = options.Extras.Report;
    std::optional<TSideFile> reportFile;
    bool reportHeld = false;
    std::optional<TSideFile> fai;
    std::optional<TSideFile> gzi;
    std::optional<TSideFile> chainFile;
    std::optional<TSideFile> shapeFile;
    // A shape too large to stand in the report goes beside it.
    std::string shapeText;
    if (reportName && options.Shape && options.Shape->Named())
        shapeText = ShapeText(*options.Shape);
    // The second mates' file, when it is written under a temporary name; and its index.
    std::optional<TSideFile> mates;
    bool matesHeld = false;
    std::optional<TSideFile> mateFai;
    std::optional<TSideFile> mateGzi;
    std::vector<TSideFile*> heldIndexes;
    try {
        if (reportName && *reportName != TCliFileSystem::kStandardOutputName) {
            reportFile.emplace(system, *reportName, 0, TSideFile::stReplacedOrWritten);
            reportFile->Create();
            // Held as the output is, so that a run refused for the output it shares with this one
            // never puts its report in place of this one's.
            reportHeld = reportFile->HoldPlace(kHeldReportSlot);
            if (options.Chain || !options.RecordChains.empty()) {
                chainFile.emplace(system, ChainFileBeside(*reportName), 3);
                chainFile->Create();
            }
            if (shapeText.size() > kMostInlineShapeBytes) {
                shapeFile.emplace(system, ShapeFileBeside(*reportName), 4);
                shapeFile->Create();
            }
        }
        // The indexes are held as the report is: another run's file of that name is never
        // renamed over at the end of this one.
        const auto makeIndex = [&](std::optional<TSideFile>& index, const std::string& name, int slot, int heldSlot) {
            index.emplace(system, name, slot);
            index->Create();
            if (index->HoldPlace(heldSlot))
                heldIndexes.push_back(&*index);
        };
        if (options.Extras.Index) {
            makeIndex(fai, options.Output + ".fai", 1, kHeldFaiSlot);
            if (options.Extras.Bgzf)
                makeIndex(gzi, options.Output + ".gzi", 2, kHeldGziSlot);
        }
        if (options.Paired) {
            matesHeld = PrepareSecondMatesFile(system, *options.Paired, mates);
            if (options.Extras.Index) {
                makeIndex(mateFai, *options.Paired + ".fai", 6, kHeldMateFaiSlot);
                if (options.Extras.PairedBgzf)
                    makeIndex(mateGzi, *options.Paired + ".gzi", 7, kHeldMateGziSlot);
            }
        }
    } catch (const EError& error) {
        TCliMessages(environment.Err, false).Error(WithFullStop(error.Message()));
        return kExitFailed;
    }
    // What an earlier run left beside the output describes bytes that the open empties: it goes
    // then, and the files of this run take its place only when they are whole.
    std::vector<std::string> stale;
    for (const std::optional<TSideFile>* side :
         {&reportFile, &fai, &gzi, &chainFile, &shapeFile, &mates, &mateFai, &mateGzi})
        if (*side && (*side)->Replaces() && !(side == &mates && matesHeld) && !(side == &reportFile && reportHeld) &&
            std::find(heldIndexes.begin(), heldIndexes.end(), &**side) == heldIndexes.end())
            stale.push_back((*side)->Place());
    // So do the files of an earlier run that this one writes none of: an index describes the bytes
    // replaced, and a report's chain and shape belong to the report replaced.
    for (const std::string& name : StaleReportFiles(options, system, chainFile.has_value(), shapeFile.has_value()))
        stale.push_back(name);
    const std::vector<std::string> staleIndexes = StaleIndexFiles(options, fileSystem);
    stale.insert(stale.end(), staleIndexes.begin(), staleIndexes.end());
    fileSystem.RemoveWhenOpened(std::move(stale));
    // The report and the second mates' file that an earlier run left are emptied rather than
    // removed, so that their names stay held.
    std::vector<std::string> removedIndexes;
    fileSystem.WhenOpened([&] {
        if (reportHeld)
            reportFile->EmptyHeldPlace();
        if (matesHeld)
            mates->EmptyHeldPlace();
        for (TSideFile* index : heldIndexes)
            index->EmptyHeldPlace();
        for (const std::string& name : staleIndexes) {
            TFileStatus status;
            if (system.Status(name, status) == ENOENT)
                removedIndexes.push_back(name);
        }
    });

    // Everything but the report itself and the messages, to make the run again.
    TRunFacts ownFacts;
    if (reportName && facts == nullptr)
        facts = &ownFacts;
    // The report names the file shuffled by its bytes' hash too (a check has found it already).
    if (facts != nullptr && options.Shuffle && facts->ShuffleSha256.empty()) {
        try {
            facts->ShuffleSha256 = Sha256OfFile(system, options.Shuffle->File);
        } catch (const EError& error) {
            TCliMessages(environment.Err, false).Error(WithFullStop(error.Message()));
            return kExitFailed;
        }
    }
    TMateRun first;
    if (options.Paired) {
        first.Mate = 1;
        if (!options.Seed)
            first.Seed = ClockAndEntropySeed();
    }
    int status =
        RunRecords(options, args, environment, fileSystem, facts, fai ? &*fai : nullptr, gzi ? &*gzi : nullptr, first);
    for (const std::string& name : removedIndexes)
        TCliMessages(environment.Err, options.Quiet)
            .Note(name + " is removed: it indexed the bytes of " + name.substr(0, name.size() - 4) +
                  " that this run replaced");
    // Declared here so that the second mates' file stays locked until the report is written.
    TCliFileSystem matesFileSystem(system);
    if (options.Paired) {
        // The second mates follow only a first file that is whole, and a reader that still reads.
        TMateFacts told;
        if (status == kExitCompleted && fileSystem.ReaderGone()) {
            told.Error = "the reader of the output stopped, and so does the run: the second mates' file " +
                         *options.Paired + " is not written";
            TCliMessages(environment.Err, false).Note(told.Error);
        } else if (status == kExitCompleted) {
            status = RunSecondMates(options, args, environment, matesFileSystem, first.Seed, mates, mateFai, mateGzi,
                                    facts != nullptr ? &told : nullptr);
        }
        told.Output = *options.Paired;
        if (facts != nullptr) {
            if (status != kExitCompleted && facts->Completed) {
                facts->Completed = false;
                facts->ExitStatus = status;
                facts->Error = told.Error;
            }
            facts->Mates = told;
        }
    }
    if (!reportName)
        return status;
    try {
        if (chainFile) {
            // Named as the report's canonical arguments name it, from the report's folder.
            chainFile->Write(options.Chain ? ChainText(*options.Chain) : RecordChainsText(options.RecordChains));
            chainFile->Commit();
            facts->ChainFile = std::filesystem::path(chainFile->Name()).filename().string();
        }
        if (shapeFile) {
            shapeFile->Write(shapeText);
            shapeFile->Commit();
            facts->ShapeFile = std::filesystem::path(shapeFile->Name()).filename().string();
        }
        if (reportFile)
            WriteReport(*reportFile, ReportJson(*facts));
        else
            WriteReport(environment.Err, ReportJson(*facts));
    } catch (const EError& error) {
        TCliMessages(environment.Err, false).Error(WithFullStop(error.Message()));
        return status == kExitCompleted ? kExitFailed : status;
    }
    return status;
}

int RunCli(std::span<const std::string> args, const TCliEnvironment& environment) {
    const TCliParse parse = ReadCommandLine(args);
    switch (parse.Action) {
    case acPrint:
        environment.Out << parse.Text << std::flush;
        return kExitCompleted;
    case acUsageError: {
        TCliMessages messages(environment.Err, false);
        for (const TOptionError& error : parse.Errors)
            messages.Error(error.Line);
        return kExitUsage;
    }
    case acCheck:
        return CheckReport(parse.Options.Extras.Check, environment, SystemFileSystem());
    case acRun:
        break;
    }
    return MakeRun(parse.Options, args, environment, SystemFileSystem(), nullptr);
}
