#pragma once

// The options that make quilem-cli a generator for pipelines, as given on the command line, and
// their checks: the layout (--fasta, --fastq, --desktop or the output's name, --quality, -w,
// --upper, --lower, --prefix), the pairs of reads (--paired), the slice (--first-record) and the
// threads (-j).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options/option_error.h"

struct TAskedOptions;
struct TResolvedOptions;

struct TPipelineOptionTexts {
    bool Fasta = false;
    bool Fastq = false;
    bool Desktop = false;
    std::optional<std::string> Quality;
    std::optional<std::string> Paired;
    bool Upper = false;
    bool Lower = false;
    std::optional<std::string> Width;
    std::optional<std::string> Prefix;
    std::optional<std::string> FirstRecord;
    std::optional<std::string> Threads;
};

// The layout that a file's name stands for, as readers take it: .fa, .fasta and .fna are FASTA,
// .fq and .fastq FASTQ, in any case and also before .gz or .bgz; any other name, .txt and the
// standard output among them, is the desktop program's.
enum TNamedLayout { nlDesktop, nlFasta, nlFastq };
TNamedLayout LayoutOfName(std::string_view name);

// Sets the layout, the first record and the threads of `options` (whose Count is already set) from `texts`;
// the errors of the values refused, in the order of the options above, each naming its option as
// `spelling` spells it.
std::vector<TOptionError> ApplyPipelineOptions(const TPipelineOptionTexts& texts, TAskedOptions& options,
                                               const TOptionSpelling& spelling);
