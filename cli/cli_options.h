#pragma once

// The command line of quilem-cli:
//   quilem-cli [-o FILE] [-a PCT] [-c PCT] [-g PCT] [-t PCT] [--gc PCT] [--like FILE]
//              [--order K] [-l LENGTH] [-n COUNT] [--rna] [-s SEED] [-q] [--fasta] [-w N] [--upper]
//              [--prefix TEXT] [--first-record K] [-j N] [--compress] [--level N]
//              [--no-eof-block] [--index] [--report FILE] [--help] [--version]
//   quilem-cli --check REPORT
// The length is kept as a text, exactly as given, for the run to read as it reads the desktop
// program's field; the percent fields get the composition that the options make, which adds up
// to 100 (composition_options.h). The count is read here, 0..4294967295, beyond the field's
// 65,000. Without -o the records go to the standard output.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output_options.h"
#include "engine/output/record_layout.h"
#include "engine/run/param_field.h"

class TMarkovChain;

struct TCliOptions {
    // The texts of the six fields, indexed by TParamField.
    std::array<std::string, 6> Fields{"25", "25", "25", "25", "100", "1"};
    bool Rna = false;
    // The composition as a line for stderr, when the options did not name every letter.
    std::string CompositionNote;
    std::string Output = "-";          // the standard output
    std::optional<std::uint32_t> Seed; // none: seed from the clock
    bool Quiet = false;
    std::uint32_t Count = 1;
    std::uint32_t FirstRecord = 1;
    TRecordLayout Layout;
    // Worker threads; 0: as many as the process may use cores, at most 8.
    std::uint32_t Threads = 0;
    // Compression, index and report (output_options.h).
    TOutputChoices Extras;
    // The file that --like measured, which the run must not write.
    std::optional<std::string> LikeInput;
    // The Markov chain that the letters follow (--like with --order 1 or more, or --chain);
    // none: the pools of the composition.
    std::shared_ptr<const TMarkovChain> Chain;
};

enum TCliAction {
    acRun,        // Options hold a valid run
    acPrint,      // --help or --version: Text goes to stdout, exit 0
    acUsageError, // Errors go to stderr, exit 2
    acCheck,      // --check: Options.Extras.Check names the report to check
};

struct TCliParse {
    TCliAction Action = acRun;
    TCliOptions Options;
    std::string Text;
    std::vector<std::string> Errors; // lines without the program's name
};

// `args` without the program's name.
TCliParse ParseCommandLine(std::span<const std::string> args);

// The seed: decimal digits only, 0..4294967295.
std::optional<std::uint32_t> ParseSeedText(std::string_view text);

// How the user wrote the value option with the short name `shortName` and the long name
// `longName` (empty for none) at its last occurrence in `args`: "-l" or "--length". The
// arguments are read as CLI11 reads them: "--name=value", "-xVALUE", flags grouped before a
// value option ("-ql 5"), a value taken from the next argument whatever it looks like, and
// nothing after "--". Empty when the option does not occur.
std::string OptionSpelling(std::span<const std::string> args, char shortName, std::string_view longName);
