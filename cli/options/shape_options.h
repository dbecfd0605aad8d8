#pragma once

// --shape FILE: the records take their names and lengths from a genome's index or its FASTA
// (shape_file.h), one record a line of the index, in order. -l is refused with it; -n counts
// only the records of a slice (with --first-record), which is otherwise the rest of FILE's
// records from the first one asked.

#include <optional>
#include <string>
#include <vector>

#include "cli/options/option_error.h"

struct TAskedOptions;
struct TResolvedOptions;

struct TShapeTexts {
    std::optional<std::string> Shape; // as given to --shape
    bool Length = false;              // whether -l was given
    bool Count = false;               // whether -n was given
    bool FirstRecord = false;         // whether --first-record was given
};

// What is wrong with --shape and the options that it cannot go with, each naming its option as
// `spelling` spells it (options.LikeInput, read before, among them); sets options.ShapeInput and
// options.CountGiven.
std::vector<TOptionError> CheckShapeOptions(const TShapeTexts& texts, TAskedOptions& options,
                                            const TOptionSpelling& spelling);

// Reads the file of --shape into options.Shape, and the count of a run without -n: the records
// from options.FirstRecord to the last one; the refusal when the file cannot be read as a shape
// or the records asked are not all in it.
std::vector<TOptionError> ReadShapeOption(const TAskedOptions& options, TResolvedOptions& resolved);

// The same for a shape already read (a report's): checks that the records asked are in it.
std::vector<TOptionError> ApplyShape(const TAskedOptions& options, TResolvedOptions& resolved, const std::string& file);
