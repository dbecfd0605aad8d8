#include "cli/cli_app.h"

#include <chrono>
#include <exception>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <system_error>

#include "cli/bgzf_writer.h"
#include "cli/cli_host.h"
#include "cli/cli_seed.h"
#include "cli/fasta_index.h"
#include "cli/hashing_file_system.h"
#include "cli/interrupt_cleanup.h"
#include "cli/io_error_text.h"
#include "cli/letter_tally.h"
#include "cli/run_check.h"
#include "cli/run_report.h"
#include "engine/draw/draw_path.h"
#include "engine/run/batch_run.h"
#include "engine/run/record_period.h"
#include "engine/run/usable_cores.h"
#include "fields/errors.h"
#include "fields/integer_text.h"

namespace {

// Records past the period are said to be correlated with earlier ones, and a record that equals
// an earlier one is named with it: the two are not the same, and the second comes much later
// unless the draws of a record hold a high power of two.
void WarnOfThePeriod(TCliMessages& messages, std::uint32_t length, std::uint32_t first, std::uint32_t last) {
    if (const auto reusing = FirstRecordReusingDraws(length, first, last))
        messages.Note("warning: the random source repeats its draws after 4294967296: records from " +
                      std::to_string(*reusing) +
                      " on are made from draws that earlier records already used, and correlated with them");
    if (const auto repeat = FirstRepeatedRecord(length, first, last))
        messages.Note("warning: records from " + std::to_string(repeat->Record) + " on repeat earlier ones: record " +
                      std::to_string(repeat->Record) + " equals record " + std::to_string(repeat->Repeats) +
                      ", and each later one the record " + std::to_string(RecordPeriod(length)) + " before it");
}

// Feeds the run's facts into the report when a run ends, whichever way it ends.
class TReportOnExit {
public:
    TReportOnExit(TRunFacts* facts, const std::optional<TLetterTally>& tally, const THashingFileSystem& hashing,
                  const TCliHost& host)
        : facts_(facts), tally_(tally), hashing_(hashing), host_(host), start_(std::chrono::steady_clock::now()) {}

    // The exit status, after the facts are taken.
    int End(int status, bool completed, const std::string& error = {}) {
        if (facts_ == nullptr)
            return status;
        facts_->WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        facts_->Completed = completed;
        facts_->ExitStatus = status;
        facts_->Error = error;
        facts_->BytesWritten = hashing_.Bytes();
        facts_->Sha256 = hashing_.HexDigest();
        if (tally_) {
            facts_->Letters = tally_->Letters();
            facts_->UncompressedBytes = tally_->Bytes();
        }
        for (std::size_t i = 0; i < 4; ++i)
            facts_->Composition[i] = host_.Field(static_cast<TParamField>(i));
        return status;
    }

private:
    TRunFacts* const facts_;
    const std::optional<TLetterTally>& tally_;
    const THashingFileSystem& hashing_;
    const TCliHost& host_;
    const std::chrono::steady_clock::time_point start_;
};

} // namespace

int MakeRun(const TCliOptions& options, std::span<const std::string> args, const TCliEnvironment& environment,
            TFileSystem& system, TRunFacts* facts) {
    // Records on the terminal that shows the progress would be torn apart by it.
    const bool toStandardOutput = TCliFileSystem(system).NamesStandardOutput(options.Output);
    std::optional<TProgressDisplay> progress;
    if (!options.Quiet && environment.ErrIsTerminal && !(toStandardOutput && environment.OutIsTerminal))
        progress.emplace(environment.Err, environment.TerminalWidth);
    TCliMessages messages(environment.Err, options.Quiet, progress ? &*progress : nullptr);

    TRandomSource source;
    if (options.Seed) {
        source.Seed(*options.Seed);
    } else {
        source.Seed(ClockAndEntropySeed());
        messages.Note("seed " + std::to_string(source.State()));
    }
    if (!options.CompositionNote.empty())
        messages.Note(options.CompositionNote);

    // The values never change during a run, so it goes as one batch; with the desktop
    // program's layout its bytes are the desktop program's.
    TBatchValues values;
    values.Length = static_cast<std::uint32_t>(IntegerTextOrDefault(options.Fields[pfLength], 0));
    values.Count = options.Count;
    values.FirstRecord = options.FirstRecord;
    values.Layout = options.Layout;
    values.Threads = options.Threads != 0 ? options.Threads : DefaultThreadCount();
    if (values.Count != 0 && values.Length != 0)
        WarnOfThePeriod(messages, values.Length, values.FirstRecord, values.FirstRecord + values.Count - 1);
    if (facts != nullptr) {
        facts->Options = options;
        facts->Seed = source.State();
        facts->Arguments.assign(args.begin(), args.end());
        if (!options.Seed)
            facts->Arguments.insert(facts->Arguments.end(), {"-s", std::to_string(source.State())});
        facts->DrawPath = std::string(DrawPathName(ActiveDrawPath()));
        facts->Threads = values.Threads;
    }

    std::optional<TFastaIndex> index;
    if (options.Extras.Index)
        index.emplace(values.Layout, values.FirstRecord, values.Count, values.Length, options.Extras.Bgzf);
    std::optional<TBgzfWriter> bgzf;
    if (options.Extras.Bgzf) {
        TBgzfWriter::TBlockStart blockStart;
        if (index)
            blockStart = [&index](std::uint64_t compressed, std::uint64_t uncompressed) {
                index->BlockStart(compressed, uncompressed);
            };
        bgzf.emplace(options.Extras.Level, options.Extras.EndOfFileBlock, blockStart);
        values.Stage = &*bgzf;
    }
    // The letters are counted only for a report.
    std::optional<TLetterTally> tally;
    if (facts != nullptr) {
        tally.emplace(values.Layout, options.Rna, values.Stage);
        values.Stage = &*tally;
    }

    if (options.Extras.Bgzf)
        WatchCompressedOutput();
    else
        WatchRecordSizes(values.Layout, values.Length, values.FirstRecord, values.Count);
    TCliFileSystem fileSystem(system);
    THashingFileSystem hashing(fileSystem);
    TOutputFile output(facts != nullptr ? static_cast<TFileSystem&>(hashing) : fileSystem);
    output.Bind(options.Output);
    TCliHost host(options, messages, progress ? &*progress : nullptr, fileSystem);
    TReportOnExit report(facts, tally, hashing, host);

    // An output file's failure names the file and says why in words, beside its code.
    const auto describe = [&](const EError& error) {
        if (const auto* io = dynamic_cast<const EInOutError*>(&error))
            return IoErrorLine(options.Output, io->IoErrorCode, fileSystem.LastError());
        return WithFullStop(error.Message());
    };

    // Every failure ends the run where it arose, as in the desktop program; here it ends the
    // program too.
    const auto fail = [&](const std::string& message) -> int {
        if (progress)
            progress->Finish();
        host.ReportComposition();
        if (fileSystem.ReaderGone())
            return report.End(kExitCompleted, false);
        messages.Error(message);
        // The whole records that the failure left pending go to the file here, where a failure
        // to release it can still be told.
        try {
            output.Finish();
        } catch (const EError& error) {
            messages.Error(describe(error));
        }
        return report.End(kExitFailed, false, message);
    };
    try {
        // With length 0 the desktop program leaves the file as it is; here it is created or
        // emptied all the same, so that a pipeline never reads what an earlier run left.
        if (values.Length == 0) {
            output.Open();
            output.Close();
        }
        RunBatch(host, values, output, source);
    } catch (const EOutputClosed&) {
        return fail("");
    } catch (const EError& error) {
        return fail(describe(error));
    } catch (const std::bad_alloc&) {
        return fail(WithFullStop(EOutOfMemory().Message()));
    } catch (const std::system_error& error) {
        // A lock or a thread that the system refuses (EAGAIN under a process or memory limit).
        return fail(WithFullStop(error.code().message()));
    } catch (const std::exception& error) {
        return fail(WithFullStop(error.what()));
    }
    if (progress)
        progress->Finish();
    host.ReportComposition();
    if (host.Refused())
        return report.End(kExitFailed, false, WithFullStop("Writing file not selected!"));
    // With the length 0 no file was written, and there is nothing to index.
    if (index && values.Length != 0) {
        try {
            index->Write(options.Output);
        } catch (const EError& error) {
            messages.Error(WithFullStop(error.Message()));
            return report.End(kExitFailed, false, WithFullStop(error.Message()));
        }
    }
    return report.End(kExitCompleted, true);
}

int RunCli(std::span<const std::string> args, const TCliEnvironment& environment) {
    const TCliParse parse = ParseCommandLine(args);
    switch (parse.Action) {
    case acPrint:
        environment.Out << parse.Text << std::flush;
        return kExitCompleted;
    case acUsageError: {
        TCliMessages messages(environment.Err, false);
        for (const std::string& line : parse.Errors)
            messages.Error(line);
        return kExitUsage;
    }
    case acCheck:
        return CheckReport(parse.Options.Extras.Check, environment);
    case acRun:
        break;
    }
    const TCliOptions& options = parse.Options;
    if (!options.Extras.Report)
        return MakeRun(options, args, environment, SystemFileSystem(), nullptr);

    // Everything but the report itself and the messages, to make the run again.
    TRunFacts facts;
    const int status = MakeRun(options, args, environment, SystemFileSystem(), &facts);
    try {
        WriteReport(*options.Extras.Report, ReportJson(facts), environment.Err);
    } catch (const EError& error) {
        TCliMessages(environment.Err, false).Error(WithFullStop(error.Message()));
        return status == kExitCompleted ? kExitFailed : status;
    }
    return status;
}
