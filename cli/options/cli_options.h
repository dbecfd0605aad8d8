#pragma once

// The command line of quilem-cli:
//   quilem-cli [-o FILE] [-a PCT] [-c PCT] [-g PCT] [-t PCT] [--gc PCT] [--like FILE]
//              [--order K] [--per-record] [--shape FILE] [-l LENGTH] [-n COUNT] [--rna] [-s SEED] [-q] [--fasta]
//              [-w N] [--upper] [--fastq] [--quality C] [--paired FILE] [--prefix TEXT]
//              [--first-record K] [-j N] [--compress] [--level N] [--no-eof-block] [--index]
//              [--report FILE] [--shuffle FILE [-k K] [--shuffles N] [--window W]] [--help] [--version]
//   quilem-cli --check REPORT
// The options are read into numbers, each once, and checked together (ParseCommandLine); what
// they leave to work out, the composition and the shape, is worked out after that, once
// (ResolveOptions). The
// count goes to 0..4294967295, beyond the desktop program's field's 65,000. Without -o the records
// go to the standard output.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input/shuffle_input.h"
#include "cli/options/composition_options.h"
#include "cli/options/option_error.h"
#include "cli/options/output_options.h"
#include "engine/output/file_system.h"
#include "engine/output/record_layout.h"
#include "engine/vocabulary.h"

class TMarkovChain;
class TRecordShape;

// What the user asked: the options read into numbers by ParseCommandLine, once, and from then
// on only read. No file of theirs is read yet.
struct TAskedOptions {
    // The composition asked for by -a, -c, -g, -t and --gc, and the file that --like measures,
    // which the run must not write.
    TCompositionRequest Asked;
    std::optional<std::string> LikeInput;
    bool Rna = false;
    std::string Output = "-";   // the standard output
    std::uint32_t Length = 100; // 0..100000000
    // -n; with a shape or a shuffle's file, Records() is that of the records written.
    std::uint32_t Count = 1;
    std::optional<std::uint32_t> Seed; // none: seed from the clock
    bool Quiet = false;
    std::uint32_t FirstRecord = 1;
    TRecordLayout Layout;
    // --paired: the file of the second mates; the output then holds the first ones.
    std::optional<std::string> Paired;
    // Worker threads; 0: as many as the process may use cores, at most 8, and without a chain
    // no more than one for every 2 MiB of output (DefaultThreadsForRun), and uncompressed no more
    // than MostPlainOutputThreads.
    std::uint32_t Threads = 0;
    // Compression, index and report (output_options.h).
    TOutputChoices Extras;
    // --order, and --chain's file of the Markov chain that the letters follow.
    std::uint32_t Order = 0;
    std::optional<std::string> ChainFile;
    // --per-record: a chain for each record, counted in its own record of --like's file (or read
    // from --chain's).
    bool PerRecord = false;
    // --shape FILE: the records' names and lengths; CountGiven says whether -n gave the count (a
    // slice of them).
    std::optional<std::string> ShapeInput;
    bool CountGiven = false;
    // --shuffle FILE with -k, --shuffles and --window (shuffle_options.h). -n and --first-record
    // then count FILE's records.
    std::optional<TShuffleSettings> Shuffle;
};

// What ResolveOptions works out from the asked options, reading their files.
struct TResolvedOptions {
    // Each record's composition, adding up to 100, and the line for stderr that tells it when the
    // options did not name every letter.
    TComposition Composition{25, 25, 25, 25};
    std::string CompositionNote;
    // Lines for stderr on what the files of the options hold, told before the run like the note:
    // a --like file too small for the --order asked.
    std::vector<std::string> Warnings;
    // The Markov chain that the letters follow (--like with --order 1 or more, or --chain);
    // none: the pools of the composition.
    std::shared_ptr<const TMarkovChain> Chain;
    // --per-record: a chain for each record of Shape.
    std::vector<std::shared_ptr<const TMarkovChain>> RecordChains;
    // The records' names and lengths, of --shape's file or of --per-record's records; none: Count
    // records of Length.
    std::shared_ptr<const TRecordShape> Shape;
    // The count of the records written when a shape or a shuffle's file gave it, -n not given:
    // those from FirstRecord on.
    std::optional<std::uint32_t> ShapedCount;
    // --shuffle: the records of FILE, and the output's records, N for each of them.
    std::shared_ptr<const TRecordShape> ShuffleInput;
    std::shared_ptr<const TRecordShape> ShuffleShape;
};

// A run's options: what was asked, and what was worked out from it.
struct TCliOptions : TAskedOptions, TResolvedOptions {
    // The records written: -n's count, or that of a shape's records from FirstRecord on.
    std::uint32_t Records() const { return ShapedCount.value_or(Count); }
};

// What ResolveOptions works out, or the errors of what cannot be done.
struct TResolution {
    TResolvedOptions Resolved;
    std::vector<TOptionError> Errors;
};
enum TCliAction {
    acRun,        // Options hold a valid run (resolved only by ReadCommandLine)
    acPrint,      // --help or --version: Text goes to stdout, exit 0
    acUsageError, // Errors go to stderr, exit 2
    acCheck,      // --check: Options.Extras.Check names the report to check
};

struct TCliParse {
    TCliAction Action = acRun;
    TCliOptions Options;
    std::string Text;
    std::vector<TOptionError> Errors;
};

// `args` without the program's name: reads every option into its number, and checks the options
// together once all are read; reads no file, so a run's composition is still to be resolved.
TCliParse ParseCommandLine(std::span<const std::string> args);

// What the options of a sound command line leave to work out, worked out: the composition, from
// the shares asked for or the file of --like, and the shape of --shape (the only place that reads
// their files), and the chain of --chain, read from `system`. The errors of what cannot be done.
TResolution ResolveOptions(const TAskedOptions& asked, TFileSystem& system = SystemFileSystem());

// The command line read and resolved: ParseCommandLine, and ResolveOptions for a run.
TCliParse ReadCommandLine(std::span<const std::string> args, TFileSystem& system = SystemFileSystem());

// The seed: decimal digits only, 0..4294967295.
std::optional<std::uint32_t> ParseSeedText(std::string_view text);

// How the user wrote the value option with the short name `shortName` and the long name
// `longName` (empty for none) at its last occurrence in `args`: "-l" or "--length". Which options
// take a value is read from the options that ParseCommandLine declares to CLI11. The
// arguments are read as CLI11 reads them: "--name=value", "-xVALUE", flags grouped before a
// value option ("-ql 5"), a value taken from the next argument whatever it looks like, and
// nothing after "--". Empty when the option does not occur.
std::string OptionSpelling(std::span<const std::string> args, char shortName, std::string_view longName);
