#pragma once

// The composition of quilem-cli's records in the terms of its users: -a, -c, -g and -t name single
// letters, --gc gives c and g a share together and a and t the rest, and the letters that are not
// named share what the named ones leave; --like measures the composition in a FASTA or FASTQ file.
// The options are read into the composition asked for (ReadCompositionOptions), and resolved
// once after the command line has been read (ResolveComposition): whatever the options, the run
// gets four whole percents that add up to 100, or the command is refused with the values and
// their sum. The desktop program's correction of a wrong sum stays the desktop program's.
//
// A share that cannot be even gives its extra percents one each to the first letters in the
// order a, c, g, t (--gc 61: a=20 c=31 g=30 t=19).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options/option_error.h"

struct TAskedOptions;
struct TResolvedOptions;
class TKmerCounts;

// The percent of a, c, g and t, in this order.
using TPercents = std::array<std::int32_t, 4>;

// A percentage as -a, -c, -g, -t and --gc take it: the fields' integer syntax, 0..100.
std::optional<std::int32_t> ParsePercentText(std::string_view text);

struct TCompositionRequest {
    std::array<std::optional<std::int32_t>, 4> Named; // -a, -c, -g, -t, each 0..100
    std::optional<std::int32_t> Gc;                   // 0..100
};

struct TCompositionChoice {
    TPercents Percents{};               // adding up to 100 when nothing is refused
    std::vector<TOptionError> Refusals; // what does not add up, with the values
    bool Shared = false;                // whether a letter was not named and got a share
};

TCompositionChoice ShareComposition(const TCompositionRequest& request);

// Whole percents in proportion to `counts` (not all 0) that add up to 100, by largest remainder:
// each letter gets the whole part of its share, and the percents left go one each to the largest
// remainders, equal remainders in the order a, c, g, t.
TPercents LargestRemainderPercents(const std::array<std::uint64_t, 4>& counts);

// "a=20 c=30 g=30 t=20"
std::string PercentsText(const TPercents& percents);

struct TCompositionTexts {
    std::array<std::optional<std::string>, 4> Percent; // as given to -a, -c, -g, -t
    std::optional<std::string> Gc;
    std::optional<std::string> Like;
};

// Reads the percentages into the composition that `options` asks for, and the file of --like,
// which goes with none of them; the errors in the order of the options.
std::vector<TOptionError> ReadCompositionOptions(const TCompositionTexts& texts, TAskedOptions& options);

// Sets the composition of `options` and the line that tells it from the file of --like; the
// refusal when it cannot be read or holds none of the four letters. With `words`, the file's words
// are counted into it in the same read (--order, markov_options.h).
std::vector<TOptionError> MeasureComposition(const std::string& path, TResolvedOptions& resolved,
                                             TKmerCounts* words = nullptr);

// The one place that makes the composition of `options` from what it asks for: shares it out
// (refusing what cannot add up to 100), or measures it in the file of --like, the only read of
// that file; sets the composition and the line that tells it when it was not named in full.
std::vector<TOptionError> ResolveComposition(const TAskedOptions& options, TResolvedOptions& resolved);
