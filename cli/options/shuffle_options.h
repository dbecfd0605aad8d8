#pragma once

// --shuffle FILE and the options that go with it: -k K, --shuffles N and --window W. Each
// record of FILE gives N records of its length whose letters are shuffles of its own that keep
// the count of every word of K letters (klet_shuffle.h). -n and --first-record count FILE's
// records, so that slices of FILE join as slices of a run do; the options that make letters
// some other way (-l, -a, -c, -g, -t, --gc, --like, --order, --shape, --rna, --paired) go with
// none of it.

#include <optional>
#include <string>
#include <vector>

#include "cli/options/option_error.h"

struct TAskedOptions;
struct TResolvedOptions;

// As given, and which of the options that cannot go with --shuffle were given.
struct TShuffleTexts {
    std::optional<std::string> File;
    std::optional<std::string> K;
    std::optional<std::string> Shuffles;
    std::optional<std::string> Window;
    std::vector<std::string> Others; // the long names of the options given that cannot go with it
};

// What is wrong with them, each naming its option as `spelling` spells it; sets
// options.Shuffle and options.CountGiven.
std::vector<TOptionError> CheckShuffleOptions(const TShuffleTexts& texts, TAskedOptions& options,
                                              const TOptionSpelling& spelling);

// Reads FILE's names and lengths into options.ShuffleInput and the output's records into
// options.ShuffleShape, and the count of a run without -n: FILE's records from
// options.FirstRecord to its last; the error when FILE cannot be read or the records asked are
// not all in it.
std::vector<TOptionError> ReadShuffleOption(const TAskedOptions& options, TResolvedOptions& resolved);
