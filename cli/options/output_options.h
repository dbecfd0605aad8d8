#pragma once

// The options of what quilem-cli makes of its output beside the records: BGZF compression
// (chosen by the name's suffix .gz or .bgz, or --compress), its level, the end-of-file block of a
// slice, the index (--index) and the report (--report); and their checks. A name that ends in
// the suffix of another compression is refused rather than written as plain text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options/option_error.h"
#include "cli/options/pipeline_options.h"
#include "engine/stage/bgzf_writer.h"

struct TOutputChoices {
    bool Bgzf = false;
    // The second mates' file of --paired is compressed by its own name; --compress is the output's.
    bool PairedBgzf = false;
    // One of libdeflate's levels (--level), or TBgzfWriter::kLiteralCoder without it.
    int Level = TBgzfWriter::kLiteralCoder;
    bool EndOfFileBlock = true;
    bool Index = false;
    std::optional<std::string> Report; // a file name, or "-" for stderr
    std::string Check;                 // --check: the report of the run to make again
};

struct TOutputOptionTexts {
    bool Compress = false;
    std::optional<std::string> Level;
    bool NoEndOfFileBlock = false;
    bool Index = false;
    std::optional<std::string> Report;
};

// Whether the file `name` is to be written as BGZF: its name ends in .gz or .bgz, in any case.
bool NamesBgzf(std::string_view name);
// The compression that the suffix of `name` stands for when quilem-cli does not write it
// ("xz", "bzip2", "zstd", ...); none for any other name.
std::optional<std::string_view> RefusedCompression(std::string_view name);

// The choices for the output `output` and the second mates' file `paired` from `texts`; the
// errors of the values refused, each naming its option as `spelling` spells it.
std::vector<TOptionError> ApplyOutputOptions(const TOutputOptionTexts& texts, std::string_view output,
                                             const std::optional<std::string>& paired, TOutputChoices& choices,
                                             const TOptionSpelling& spelling);
