#include "cli/cli_app.h"

#include <new>
#include <optional>
#include <ostream>

#include "cli/bgzf_writer.h"
#include "cli/cli_host.h"
#include "cli/cli_seed.h"
#include "cli/fasta_index.h"
#include "engine/batch_run.h"
#include "engine/usable_cores.h"
#include "fields/errors.h"
#include "fields/integer_text.h"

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
    case acRun:
        break;
    }
    const TCliOptions& options = parse.Options;

    // Records on the terminal that shows the progress would be torn apart by it.
    const bool toStandardOutput = options.Output == TCliFileSystem::kStandardOutputName;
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

    // The values never change during a run, so it goes as one batch; with the desktop
    // program's layout its bytes are the desktop program's.
    TBatchValues values;
    values.Length = static_cast<std::uint32_t>(IntegerTextOrDefault(options.Fields[pfLength], 0));
    values.Count = options.Count;
    values.FirstRecord = options.FirstRecord;
    values.Layout = options.Layout;
    values.Threads = options.Threads != 0 ? options.Threads : DefaultThreadCount();
    if (values.Count != 0 && values.Length != 0) {
        const std::uint32_t last = values.FirstRecord + values.Count - 1;
        if (const auto repeating = FirstRepeatingRecord(values.Length, last))
            messages.Note("warning: the random source repeats after 4294967296 draws: records from " +
                          std::to_string(*repeating) + " on repeat earlier ones");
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

    TCliFileSystem fileSystem;
    TOutputFile output(fileSystem);
    output.Bind(options.Output);
    TCliHost host(options, messages, progress ? &*progress : nullptr, fileSystem);

    // Every failure ends the run where it arose, as in the desktop program; here it ends the
    // program too.
    const auto fail = [&](const std::string& message) -> int {
        if (progress)
            progress->Finish();
        host.ReportComposition();
        if (fileSystem.ReaderGone())
            return kExitCompleted;
        messages.Error(WithFullStop(message));
        // The whole records that the failure left pending go to the file here, where a failure
        // to release it can still be told.
        try {
            output.Finish();
        } catch (const EError& error) {
            messages.Error(WithFullStop(error.Message()));
        }
        return kExitFailed;
    };
    try {
        RunBatch(host, values, output, source);
    } catch (const EOutputClosed&) {
        return fail("");
    } catch (const EError& error) {
        return fail(error.Message());
    } catch (const std::bad_alloc&) {
        return fail(EOutOfMemory().Message());
    }
    if (progress)
        progress->Finish();
    host.ReportComposition();
    if (host.Refused())
        return kExitFailed;
    // With the length 0 no file was written, and there is nothing to index.
    if (index && values.Length != 0) {
        try {
            index->Write(options.Output);
        } catch (const EError& error) {
            messages.Error(WithFullStop(error.Message()));
            return kExitFailed;
        }
    }
    return kExitCompleted;
}
