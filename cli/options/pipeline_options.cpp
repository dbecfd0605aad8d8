#include "cli/options/pipeline_options.h"

#include <cstdint>

#include "cli/options/cli_options.h"
#include "engine/run/parallel_run.h"
#include "fields/integer_text.h"

std::vector<TOptionError> ApplyPipelineOptions(const TPipelineOptionTexts& texts, TCliOptions& options,
                                               const TOptionSpelling& spelling) {
    std::vector<TOptionError> errors;
    const auto refuse = [&](std::string_view option, const std::string& message) {
        errors.push_back({spelling(option) + ": " + message});
    };
    TRecordLayout& layout = options.Layout;
    if (texts.Fasta)
        layout = FastaLayout();
    if (texts.Fastq) {
        if (texts.Fasta)
            refuse("fastq", "FASTQ and FASTA are two layouts: leave out --fasta");
        layout = FastqLayout();
    }
    if (texts.Quality) {
        const std::string& quality = *texts.Quality;
        if (quality.size() != 1 || !IsValidQuality(quality[0]))
            refuse("quality", "'" + quality + "' is not one character ! to ~");
        else if (!texts.Fastq)
            refuse("quality", "only FASTQ has qualities: add --fastq");
        else
            layout.Quality = quality[0];
    }
    if (texts.Paired) {
        if (texts.Paired->empty())
            refuse("paired", "the file name is empty");
        else if (!texts.Fastq)
            refuse("paired", "pairs of reads are written as FASTQ: add --fastq");
        else if (*texts.Paired == "-")
            refuse("paired", "the second mates go to a file of their own: name one");
        else
            options.Paired = *texts.Paired;
    }
    layout.Upper = texts.Upper;
    if (texts.Width) {
        const auto width = ParseUnsignedText(*texts.Width);
        if (!width)
            refuse("width", "'" + *texts.Width + "' is not a number 0..4294967295");
        else if (*width != 0 && texts.Fastq) // 0, one line, is FASTQ's own
            refuse("width", "FASTQ puts each read on one line: leave out -w with --fastq");
        else
            layout.Width = *width;
    }
    if (texts.Prefix) {
        if (IsValidPrefix(*texts.Prefix))
            layout.Prefix = *texts.Prefix;
        else
            refuse("prefix", "'" + *texts.Prefix + "' holds " + std::string(kRefusedInPrefix));
    }
    if (texts.FirstRecord) {
        const auto first = ParseUnsignedText(*texts.FirstRecord);
        if (!first || *first == 0) {
            refuse("first-record", "'" + *texts.FirstRecord + "' is not a number 1..4294967295");
        } else {
            options.FirstRecord = *first;
            // Header numbers are 32 bits wide.
            const std::uint64_t last = std::uint64_t{*first} + options.Count - 1;
            if (options.Count != 0 && last > UINT32_MAX)
                refuse("first-record", "the last record, " + std::to_string(last) + ", would be past 4294967295");
        }
    }
    if (texts.Threads) {
        const auto threads = ParseUnsignedText(*texts.Threads);
        if (threads && *threads >= 1 && *threads <= kMaxThreads)
            options.Threads = *threads;
        else
            refuse("threads", "'" + *texts.Threads + "' is not a number 1.." + std::to_string(kMaxThreads));
    }
    return errors;
}
