/*
 * Turns the options on the layout of the records, the pairs, the numbering and the threads into
 * fields of TAskedOptions. The layout is settled first, from --desktop, --fastq or --fasta, or
 * else from the output's name, because the checks on quality, pairs, case and line width depend on
 * it. The output's name and the record count must already be in the options when
 * ApplyPipelineOptions runs. A refused value adds an error and the checks go on, so the user sees
 * all the errors of one command line together.
 */
#include "cli/options/pipeline_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "cli/options/cli_options.h"
#include "engine/run/parallel_run.h"
#include "fields/integer_text.h"

// Works on a lower-case copy, so "Reads.FQ.GZ" loses ".gz" and is then taken as FASTQ by ".fq". A
// name with no known suffix, "-" among them, gets the desktop layout.
TNamedLayout LayoutOfName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    for (const std::string_view compressed : {".gz", ".bgz"})
        if (lower.size() > compressed.size() && lower.ends_with(compressed)) {
            lower.resize(lower.size() - compressed.size());
            // One compression suffix is taken off and no more: "a.fa.gz.gz" becomes "a.fa.gz",
            // which names no layout.
            break;
        }
    // A suffix alone ("-o .fa") is a hidden file's name, not a kind.
    const auto endsWith = [&lower](std::string_view suffix) {
        // The last test covers a hidden file in a directory: in "out/.fa" the character before the
        // suffix is '/', so the name says nothing of the layout.
        return lower.size() > suffix.size() && lower.ends_with(suffix) &&
               lower[lower.size() - suffix.size() - 1] != '/';
    };
    constexpr std::array<std::string_view, 3> kFasta{".fa", ".fasta", ".fna"};
    constexpr std::array<std::string_view, 2> kFastq{".fq", ".fastq"};
    if (std::any_of(kFasta.begin(), kFasta.end(), endsWith))
        return nlFasta;
    if (std::any_of(kFastq.begin(), kFastq.end(), endsWith))
        return nlFastq;
    return nlDesktop;
}

std::vector<TOptionError> ApplyPipelineOptions(const TPipelineOptionTexts& texts, TAskedOptions& options,
                                               const TOptionSpelling& spelling) {
    std::vector<TOptionError> errors;
    const auto refuse = [&](std::string_view option, const std::string& message) {
        errors.push_back({spelling(option) + ": " + message});
    };
    TRecordLayout& layout = options.Layout;
    // Contradicting options are refused, yet a layout is still picked below, --desktop before
    // --fastq before --fasta, so that the later checks have one to go by.
    if (texts.Fastq && texts.Fasta)
        refuse("fastq", "FASTQ and FASTA are two layouts: leave out --fasta");
    if (texts.Desktop && (texts.Fasta || texts.Fastq))
        refuse("desktop", std::string("the desktop program's layout is a layout of its own: leave out ") +
                              (texts.Fastq ? "--fastq" : "--fasta"));
    // An option says which layout; without one, the output's name does, as readers take it.
    const TNamedLayout named = texts.Desktop ? nlDesktop
                               : texts.Fastq ? nlFastq
                               : texts.Fasta ? nlFasta
                                             : LayoutOfName(options.Output);
    // The assignment replaces the whole layout, so it has to come before quality, case, width and
    // prefix are set, or it would wipe them out. For the desktop layout the one already in the
    // options is kept.
    if (named == nlFasta)
        layout = FastaLayout();
    if (named == nlFastq)
        layout = FastqLayout();
    const bool fastq = named == nlFastq;
    if (texts.Quality) {
        const std::string& quality = *texts.Quality;
        // The length is tested first, so quality[0] is read only from a text of exactly one
        // character.
        if (quality.size() != 1 || !IsValidQuality(quality[0]))
            refuse("quality", "'" + quality + "' is not one character ! to ~");
        else if (!fastq)
            refuse("quality", "only FASTQ has qualities: add --fastq");
        else
            layout.Quality = quality[0];
    }
    if (texts.Paired) {
        if (texts.Paired->empty())
            refuse("paired", "the file name is empty");
        else if (!fastq)
            refuse("paired", "pairs of reads are written as FASTQ: add --fastq");
        else if (*texts.Paired == "-")
            refuse("paired", "the second mates go to a file of their own: name one");
        else
            options.Paired = *texts.Paired;
    }
    // FASTA and FASTQ in capitals, as their readers expect: lower case is soft-masked to most of
    // them. The desktop program's layout keeps its lower case.
    if (texts.Upper && texts.Lower)
        refuse("lower", "capitals and lower case are two cases: leave out --upper");
    // Without --upper or --lower, FASTA and FASTQ get capitals and the desktop layout does not;
    // --upper gives capitals in any layout.
    layout.Upper = texts.Upper || (!texts.Lower && named != nlDesktop);
    if (texts.Width) {
        // 0 is a valid width and means one line, so it passes even with FASTQ; other widths are
        // refused there. The message depends on whether --fastq or the output's name chose the
        // layout, as the remedy differs.
        const auto width = ParseUnsignedText(*texts.Width);
        if (!width)
            refuse("width", "'" + *texts.Width + "' is not a number 0..4294967295");
        else if (*width != 0 && fastq) // 0, one line, is FASTQ's own
            refuse("width", texts.Fastq ? "FASTQ puts each read on one line: leave out -w with --fastq"
                                        : "FASTQ, which the output's name asks for, puts each read on one line: "
                                          "leave out -w, or add --fasta or --desktop");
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
            // The sum is made in 64 bits, as it could wrap in 32: first record 4294967295 with a
            // count of 2 ends at 4294967296 and is refused. A count of 0 gives no last record to
            // check here.
            options.FirstRecord = *first;
            // Header numbers are 32 bits wide.
            const std::uint64_t last = std::uint64_t{*first} + options.Count - 1;
            if (options.Count != 0 && last > UINT32_MAX)
                refuse("first-record", "the last record, " + std::to_string(last) + ", would be past 4294967295");
        }
    }
    if (texts.Threads) {
        const auto threads = ParseUnsignedText(*texts.Threads);
        // 0 is refused instead of being read as a default, since DescribeRun takes 0 to mean that
        // no number was asked for and picks one itself.
        if (threads && *threads >= 1 && *threads <= kMaxThreads)
            options.Threads = *threads;
        else
            refuse("threads", "'" + *texts.Threads + "' is not a number 1.." + std::to_string(kMaxThreads));
    }
    return errors;
}
