/*
 * Turns the command line into the values of a run, or into messages that say what is wrong with
 * it. DeclareOptions binds the options to the texts in TOptionTexts; ParseCommandLine lets CLI11
 * fill those texts, then reads them into numbers and collects the refusals instead of stopping at
 * the first. ResolveOptions does the part that reads files, and ReadCommandLine joins the two,
 * calling it only for a sound command. OptionSpelling walks the raw arguments a second time, so
 * that messages quote an option as the user wrote it.
 */
#include "cli/options/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cli/options/composition_options.h"
#include "cli/options/markov_options.h"
#include "cli/options/pipeline_options.h"
#include "cli/options/shape_options.h"
#include "cli/options/shuffle_options.h"
#include "cli/terminal/messages.h"
#include "engine/output/record_shape.h"
#include "fields/integer_text.h"

namespace {

// One paragraph without a line end, which Wrap breaks to the help's width: the literals are cut
// where the source lines end, not where the help's lines do.
constexpr std::string_view kDescription =
    "Writes random nucleotide sequences to a file or the standard output. The standard output and a file of "
    "any other name than below get the same bytes as the QUILEM desktop program: for each sequence a record "
    "of \">\" and its number, the sequence in lower case on one line, and an empty line, every line ending in "
    "CR LF. A name ending in .fa, .fasta or .fna gets FASTA and one in .fq or .fastq FASTQ (also before .gz), "
    "in capitals, as --fasta and --fastq do. --desktop, --fasta, --fastq, -w, --upper, --lower and --prefix "
    "change only the layout around the letters; the same seed and values give the same letters in every "
    "layout.";

// The record numbers follow from the draws. With length 150 a record takes 250 draws, and 2^32 /
// 250 is 17179869.18, so record 17179870 is the first to run past the period. 250 is 2 times 125,
// so records repeat after 2^32 / 2 = 2147483648, which makes record 2147483649 equal record 1. 100
// + 67108764 is 2^26, and 2^32 / 2^26 = 64 leads to record 65. The example commands begin with
// blanks so that Wrap leaves them whole.
constexpr std::string_view kFooter =
    "Numbers are whole: a percent is a whole percent (41.5 is refused). -a, -c, -g, -t, --gc, -l, -n, -w, "
    "--first-record, -j, --level and --order take the syntax of the desktop program's fields: optional "
    "leading blanks, a decimal number with an optional sign, or a hexadecimal one after $, x or 0x (so 0x1F, "
    "\" 42\" and +7 are accepted); -s takes decimal digits alone. A percentage outside 0..100 or a length "
    "outside 0..4294967295 is refused. An option given twice with different values is refused.\n"
    "\n"
    "Composition: the letters that -a, -c, -g and -t do not name share what the named ones leave; with "
    "--gc, c and g share PCT and a and t the rest. A percent that does not share evenly goes to the first "
    "letters in the order a, c, g, t (--gc 61 gives a=20 c=31 g=30 t=19). Percentages that cannot add up "
    "to 100 are refused. --like rounds the measured shares to whole percents by largest remainder, equal "
    "remainders in the order a, c, g, t. When -a, -c, -g, -t or --gc leave letters to share, and with "
    "--like, the composition used is printed.\n"
    "\n"
    "The random source is a 32-bit generator with a period of 2^32 draws, and each record takes 100 + "
    "LENGTH draws. Records past the 2^32-th draw are made from draws that earlier records already used, so "
    "they are correlated with them: with length 150 from record 17179870 on. A record equals an earlier one "
    "only 2^32/2^v records after it, where 2^v is the largest power of two dividing 100 + LENGTH: with "
    "length 150 record 2147483649 equals record 1, with length 67108764 record 65 does, and when 100 + "
    "LENGTH is odd no record repeats. A warning tells both. With --order 1 or more a record takes LENGTH draws "
    "and no pool, and the same holds with LENGTH in place of 100 + LENGTH. With --shape each record takes "
    "the draws of its own length, and the warnings name the first record past the period and the first "
    "that equals an earlier one.\n"
    "\n"
    "Exit status: 0 when every record was written (or when the reader of the pipe written to "
    "stopped reading), 1 when the run failed (with --check: when a value or the bytes differ), 2 for a usage error, "
    "3 when --check finds no output file to compare, 128 + the signal's number when SIGINT, SIGTERM or SIGHUP "
    "stopped the run (the unfinished file is removed).\n"
    "\n"
    "Examples:\n"
    "  quilem-cli -o reads.txt -a 30 -c 20 -g 20 -t 30 -l 150 -n 1000 -s 42\n"
    "  quilem-cli --gc 60 -l 1000000 --fasta > gc60.fa    # 60 % GC: c=g=30, a=t=20\n"
    "  quilem-cli -o reads.fa.gz -l 150 -n 1000000 -s 42 --level 3\n"
    "  quilem-cli --like genome.fa.gz --order 2 -l 150 -n 1000 -o like.fa\n"
    "  quilem-cli --like genome.fa --order 2 --shape genome.fa.fai -o sim.fa\n"
    "  quilem-cli --like genome.fa --order 3 --per-record -o null.fa\n"
    "  quilem-cli --shuffle peaks.fa -k 2 --shuffles 10 -s 7 -o controls.fa\n"
    "  quilem-cli -o genome.fa.gz -l 100000000 -s 42 --index\n"
    "  quilem-cli -o made.fa -n 1000 -s 42 --report made.json\n"
    "  quilem-cli -l 150 -n 1000 -s 42 -o pairs_1.fq --paired pairs_2.fq\n"
    "  quilem-cli --check made.json";

// The length's limit, that of a record of a shape: the letters of a record are counted in 32 bits.
constexpr std::uint32_t kMaxLength = UINT32_MAX;

// The help is laid out for 80 columns: CLI11 2.1 does not wrap, so the texts come wrapped.
constexpr std::size_t kHelpWidth = 79;
// The column where the descriptions start, which leaves OptionHelp 79 - 24 = 55 characters a line.
// ParseCommandLine gives the same number to CLI11's formatter; the two must agree for the help to
// stay inside its width.
constexpr std::size_t kOptionColumn = 24;

// Breaks each paragraph of `text` between words into lines of at most `width` characters;
// lines that start with a blank are kept as they are.
std::string Wrap(std::string_view text, std::size_t width) {
    std::string wrapped;
    std::size_t start = 0;
    // Equality is let in so that a text ending in a line end still gets its last, empty paragraph;
    // the step to end + 1 then goes past the size and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // The separator goes before a paragraph, not after it, so no line end is added at the
        // close and a caller appends one where it needs it. An empty line within the text is an
        // empty paragraph and comes out as two line ends in a row.
        if (!wrapped.empty())
            wrapped += '\n';
        if (line.starts_with(' ')) {
            wrapped += line;
        } else {
            std::size_t column = 0;
            std::size_t pos = 0;
            while (pos < line.size()) {
                std::size_t next = line.find(' ', pos);
                if (next == std::string_view::npos)
                    next = line.size();
                const std::string_view word = line.substr(pos, next - pos);
                // The 1 is the blank before the word: at a width of 55 with 50 characters on the
                // line, a word of 4 fills it exactly and one of 5 starts the next line. A word
                // longer than the width is not cut; it gets a line of its own, since there is no
                // break at column 0.
                if (column > 0 && column + 1 + word.size() > width) {
                    wrapped += '\n';
                    column = 0;
                } else if (column > 0) {
                    wrapped += ' ';
                    ++column;
                }
                wrapped += word;
                column += word.size();
                // Steps over the blank. After the last word next is the line's size, so pos goes
                // past it and the loop ends.
                pos = next + 1;
            }
        }
        start = end + 1;
    }
    return wrapped;
}

std::string OptionHelp(std::string_view text) {
    return Wrap(text, kHelpWidth - kOptionColumn);
}

} // namespace

namespace {

// The options as given, before they are read into numbers.
struct TOptionTexts {
    std::string Output = "-";
    TCompositionTexts Composition;
    TMarkovTexts Markov;
    // An optional keeps an option left out apart from one given with its default value. The checks
    // that refuse options beside each other rely on this: -l 100 counts as given although 100 is
    // the default.
    std::optional<std::string> Length;
    std::optional<std::string> Count;
    bool Rna = false;
    std::optional<std::string> Seed;
    bool Quiet = false;
    TPipelineOptionTexts Pipeline;
    TOutputOptionTexts Extras;
    std::optional<std::string> Check;
    std::optional<std::string> Shape;
    TShuffleTexts Shuffle;
};

// Declares every option of the command line to `app`, each bound to its text in `texts`.
void DeclareOptions(CLI::App& app, TOptionTexts& texts) {
    // CLI11 keeps references to the fields of `texts` and writes to them when it parses, so
    // `texts` must live until then. The values are bound as strings, so CLI11 converts no number:
    // the accepted syntax and the wording of a refusal stay with the readers that ParseCommandLine
    // calls.
    app.add_option(
           "-o,--output", texts.Output,
           OptionHelp("The file to write, named exactly as given; it is created, or emptied when it "
                      "exists (default: -, the standard output, as is a name of the file the standard output "
                      "already is, such as /dev/stdout, which is never emptied); a name ending in .gz or .bgz is "
                      "written as BGZF, and the name picks the layout: .fa, .fasta and .fna FASTA, .fq and "
                      ".fastq FASTQ, any other the desktop program's"))
        ->type_name("FILE");
    TCompositionTexts& composition = texts.Composition;
    // `letter` is the index into Percent in the order a, c, g, t, where 3 also serves u under
    // --rna. The braces build a string of two characters, such as -a.
    const auto percent = [&](char name, std::size_t letter, const std::string& text) {
        app.add_option(std::string{'-', name}, composition.Percent[letter], OptionHelp(text))->type_name("PCT");
    };
    percent('a', 0, "Percent of a, 0..100; the letters not named share what the named ones leave (default 25)");
    percent('c', 1, "Percent of c, 0..100 (default: a share of what the named ones leave, 25 when none is named)");
    percent('g', 2, "Percent of g, 0..100 (default: as -c)");
    percent('t', 3, "Percent of t, or of u with --rna, 0..100 (default: as -c)");
    app.add_option("--gc", composition.Gc,
                   OptionHelp("Percent of c and g together, the GC content, 0..100; a and t share the rest "
                              "(default: none, from -a, -c, -g and -t)"))
        ->type_name("PCT");
    app.add_option("--like", composition.Like,
                   OptionHelp("The composition of the sequences in a FASTA or FASTQ file, plain or gzip-compressed "
                              "(- reads the standard input): its a, c, g and t, u counted as t, in whole percents; "
                              "a file that is no FASTA or FASTQ is refused (default: none, the composition of -a, "
                              "-c, -g, -t and --gc)"))
        ->type_name("FILE");
    app.add_option("--order", texts.Markov.Order,
                   OptionHelp("With --like: draw each letter after the K letters before it, as the file's words "
                              "of K + 1 letters follow one another (a Markov chain of order K, 0..8); a context "
                              "the file never shows takes the next shorter one. 0 is the composition alone "
                              "(default 0)"))
        ->type_name("K");
    app.add_flag("--per-record", texts.Markov.PerRecord,
                 OptionHelp("With --like: one record for each record of FILE, of its name and length, each "
                            "drawn from a chain of --order K counted in that record alone (with K 0 its own "
                            "shares of a, c, g and t); with --shape, each record of its FILE takes the chain of "
                            "the record of its name (default: one chain for every record)"));
    // The chain of a report, for making its run again; not for users.
    app.add_option("--chain", texts.Markov.Chain)->group("");
    app.add_option("--shape", texts.Shape,
                   OptionHelp("The records' names and lengths from a genome: a FASTA index (.fai), a FASTA or "
                              "FASTQ file, plain or compressed, or lines of a name and a length; one record a "
                              "line, in order, under its own name (after --prefix) and of its own length; a FASTQ "
                              "as FILE with --fastq gives reads of a real read set's names and lengths. Not with "
                              "-l nor --paired; -n only with --first-record, for a slice (default: none, -n "
                              "records of -l letters)"))
        ->type_name("FILE");
    app.add_option(
           "--shuffle", texts.Shuffle.File,
           OptionHelp(
               "Shuffle each record of a FASTA or FASTQ file, plain or compressed: a record of the "
               "same name and length whose letters keep the count of every word of K letters, every "
               "such order equally likely; bytes other than a, c, g, t and u and the case of every "
               "position stay. -n and --first-record count FILE's records (default: none, the letters are drawn)"))
        ->type_name("FILE");
    // Declared without a long name: ValueOptions leaves its Long empty, and messages have only -k
    // to call it by.
    app.add_option("-k", texts.Shuffle.K,
                   OptionHelp("With --shuffle, the length of the words whose counts are kept, 1..16: 1 the letters, "
                              "2 the dinucleotides (default 2)"))
        ->type_name("K");
    app.add_option("--shuffles", texts.Shuffle.Shuffles,
                   OptionHelp("With --shuffle, shuffles of each record, named NAME_shuffle1 .. NAME_shuffleN when "
                              "more than 1 (default 1, under the record's own name)"))
        ->type_name("N");
    app.add_option("--window", texts.Shuffle.Window,
                   OptionHelp("With --shuffle, shuffle each window of W letters of a record on its own, so that "
                              "its regional composition stays (default: the whole record)"))
        ->type_name("W");
    app.add_option("-l,--length", texts.Length,
                   OptionHelp("Letters in each sequence, 0..4294967295 (default 100); with 0 the file is "
                              "created or emptied and holds no record"))
        ->type_name("LENGTH");
    app.add_option("-n,--count", texts.Count,
                   OptionHelp("Number of sequences, 0..4294967295 (default 1); the record numbers go on "
                              "past 65535"))
        ->type_name("COUNT");
    // A flag is bound to a bool and expects no value, which is how ValueOptions tells it from the
    // options whose next argument belongs to them.
    app.add_flag("--rna", texts.Rna, OptionHelp("Write u instead of t (default: t, DNA)"));
    app.add_option("-s,--seed", texts.Seed,
                   OptionHelp("Starting state of the random source, a decimal number 0..4294967295; the same "
                              "seed and values give the same bytes (default: the clock mixed with the system's "
                              "entropy source, and the seed is printed)"))
        ->type_name("SEED");
    app.add_flag("-q,--quiet", texts.Quiet,
                 OptionHelp("Print nothing but errors (default: also the seed, the composition worked out from "
                            "the options, the warnings of a run past the period and, on a terminal, the progress)"));
    TPipelineOptionTexts& pipeline = texts.Pipeline;
    app.add_flag("--fasta", pipeline.Fasta,
                 OptionHelp("Standard FASTA: LF line ends, no empty line between records, 60 letters a line "
                            "(-w sets another width), capitals (default: for a FILE ending in .fa, .fasta or .fna, "
                            "also before .gz)"));
    app.add_flag("--fastq", pipeline.Fastq,
                 OptionHelp("FASTQ: headers @1, @2, ..., the letters on one line in capitals, a + line and a line "
                            "of qualities as long as the letters, LF line ends (default: for a FILE ending in .fq "
                            "or .fastq, also before .gz)"));
    app.add_flag("--desktop", pipeline.Desktop,
                 OptionHelp("The desktop program's layout whatever FILE's name: CR LF line ends, an empty line "
                            "after each record, lower case (default: for the standard output and any FILE not "
                            "named as FASTA or FASTQ)"));
    app.add_option("--quality", pipeline.Quality,
                   OptionHelp("With --fastq, the quality of every letter, one character ! to ~ (default I, "
                              "Phred 40)"))
        ->type_name("C");
    app.add_option("--paired", pipeline.Paired,
                   OptionHelp("With --fastq, pairs of reads for tools that take two files: pair K's first read "
                              "goes to the output as K/1 and its mate to FILE as K/2, records 2K-1 and 2K of the run "
                              "that the same seed makes; -n counts pairs and --first-record K starts at pair K; not "
                              "with --shape (default: none, one file of reads)"))
        ->type_name("FILE");
    app.add_option("-w,--width", pipeline.Width,
                   OptionHelp("Letters a line, 0..4294967295; 0 puts the whole sequence on one line (default 0, "
                              "with --fasta 60)"))
        ->type_name("N");
    app.add_flag("--upper", pipeline.Upper,
                 OptionHelp("Capital letters (default: capitals in FASTA and FASTQ, lower case in the desktop "
                            "program's layout)"));
    app.add_flag("--lower", pipeline.Lower,
                 OptionHelp("Lower-case letters in every layout, which many FASTA tools read as soft-masked "
                            "(default: as --upper says)"));
    app.add_option("--prefix", pipeline.Prefix,
                   OptionHelp("Headers >TEXT1, >TEXT2, ...; TEXT may not hold " + std::string(kRefusedInPrefix) +
                              " (default: none)"))
        ->type_name("TEXT");
    app.add_option("--first-record", pipeline.FirstRecord,
                   OptionHelp("Write records K..K+COUNT-1 of the run that the same seed and values make, "
                              "without drawing the records before K; slices joined in order make the whole "
                              "run (default 1)"))
        ->type_name("K");
    app.add_option(
           "-j,--threads", pipeline.Threads,
           OptionHelp(
               "Threads that draw and write the records, 1..64, each writing its part in turn; the "
               "bytes are the same for any number (default: the cores this process may use, at "
               "most 8; without --order no more than one for every 2 MiB of output, and uncompressed 2 at most, 3 "
               "on the plain draw path)"))
        ->type_name("N");
    TOutputOptionTexts& extras = texts.Extras;
    app.add_flag("--compress", extras.Compress,
                 OptionHelp("Write BGZF (gzip in blocks, which samtools can index) whatever the name, for example "
                            "to -o - (default: BGZF only for a FILE ending in .gz or .bgz; the suffixes of other "
                            "compressions, such as .bz2, .xz and .zst, are refused)"));
    app.add_option(
           "--level", extras.Level,
           OptionHelp(
               "libdeflate's compression level, 0..12: 0 stores, 1 is the fastest (the blocks of bgzip -l 1), 12 "
               "the smallest (default: none, each block coded as literals alone, smaller and faster on "
               "nucleotide text)"))
        ->type_name("N");
    app.add_flag("--no-eof-block", extras.NoEndOfFileBlock,
                 OptionHelp("Leave out the BGZF end-of-file block, for a compressed slice that more slices follow: "
                            "cat of the slices, the last one with the block, is one BGZF file (default: written)"));
    app.add_flag("--index", extras.Index,
                 OptionHelp("Write FILE.fai, and FILE.gzi for BGZF, the index of samtools faidx (of samtools fqidx "
                            "for FASTQ), from what the run knows; every layout can be indexed, and a slice's index "
                            "is that of the slice alone (default: no index)"));
    app.add_option("--report", extras.Report,
                   OptionHelp("At the end of the run, also a failed one, write a JSON report of how the output was "
                              "made and what it holds (values, seed, bytes, SHA-256, letters); - for stderr (default: "
                              "no report)"))
        ->type_name("FILE");
    app.add_option("--check", texts.Check,
                   OptionHelp("Make the run that the report REPORT describes again from the values it records, "
                              "hold every value there to it, and compare its bytes with the output file, found "
                              "under the name recorded or beside the report; exit 0 when all agree, 1 when not, "
                              "3 when no output file is found. Takes no other option (default: none, a run)"))
        ->type_name("REPORT");
}

// The value options' names, as declared: the walk of OptionSpelling needs to know them all.
struct TValueOption {
    char Short = '\0'; // '\0' for none
    std::string Long;  // empty for none
};

// Built once, on the first call, by declaring the options to a parser that never parses anything.
// An option added to DeclareOptions is thus known here without a second list to keep in step. The
// names are copied out, so nothing refers to the local parser or its texts once the lambda
// returns.
const std::vector<TValueOption>& ValueOptions() {
    static const std::vector<TValueOption> options = [] {
        CLI::App app;
        TOptionTexts texts;
        DeclareOptions(app, texts);
        std::vector<TValueOption> names;
        for (const CLI::Option* option : app.get_options())
            if (option->get_expected_min() > 0) { // a flag expects no value
                TValueOption value;
                // Only the first short and the first long name are kept, so OptionSpelling would
                // not recognise a further alias declared for the same option.
                if (!option->get_snames().empty())
                    value.Short = option->get_snames().front().front();
                if (!option->get_lnames().empty())
                    value.Long = option->get_lnames().front();
                names.push_back(std::move(value));
            }
        return names;
    }();
    return options;
}

// An option without a short name holds '\0', so asking for '\0' would match such an option; the
// first test keeps that out.
bool TakesValueShort(char name) {
    return name != '\0' && std::any_of(ValueOptions().begin(), ValueOptions().end(),
                                       [name](const TValueOption& o) { return o.Short == name; });
}

// The name comes without its dashes and must match as a whole: width is found, wid is not.
bool TakesValueLong(std::string_view name) {
    return std::any_of(ValueOptions().begin(), ValueOptions().end(),
                       [name](const TValueOption& o) { return !o.Long.empty() && o.Long == name; });
}

} // namespace

// Takes digits alone, so a sign, a blank or a hexadecimal prefix is refused, and so is an empty
// text. from_chars reports a number past 32 bits instead of wrapping it: 4294967295 is read,
// 4294967296 gives nullopt. Leading zeros do no harm: 007 is 7.
std::optional<std::uint32_t> ParseSeedText(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Steps through the arguments and returns the name part of the option's last use, be it short or
// long: for -l 5 --length=7 that is --length, the use whose value TakeLast picks too. The result
// is empty when the option does not occur or is a flag, since only options with values are looked
// for.
std::string OptionSpelling(std::span<const std::string> args, char shortName, std::string_view longName) {
    std::string spelling;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // What follows a bare -- is not read as options, so the walk ends there.
        if (arg == "--")
            break;
        if (arg.size() > 2 && arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            // For --width=60 the equals sign is at 7, and 7 - 2 = 5 characters from position 2
            // give width. Without an equals sign npos itself is the count, which takes the rest of
            // the argument.
            const std::string_view name = arg.substr(2, equals == std::string_view::npos ? equals : equals - 2);
            // A flag or an unknown name has no value to step over, so the next argument is looked
            // at in its own right.
            if (!TakesValueLong(name))
                continue;
            if (!longName.empty() && name == longName)
                spelling = std::string(arg.substr(0, 2 + name.size()));
            // Without this step a value that looks like an option would be taken for one: in
            // --prefix -n the -n is the prefix, not the count.
            if (equals == std::string_view::npos)
                ++i; // the value is the next argument
            continue;
        }
        // A single dash followed by a digit is a value (CLI11: when no option has that name).
        if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            // Short options can be joined. In -qn5 the q is a flag and is passed over, n takes a
            // value and 5 is that value, so the loop must stop at n and not read on. In -qn 5 the
            // n is the last letter, so its value is the next argument and the outer walk skips it.
            for (std::size_t j = 1; j < arg.size(); ++j) {
                if (!TakesValueShort(arg[j]))
                    continue; // a flag; the letters after it are read as options again
                if (arg[j] == shortName)
                    spelling = std::string{'-', shortName};
                if (j + 1 == arg.size())
                    ++i;
                break;
            }
        }
    }
    return spelling;
}

// Works in a fixed order: CLI11's own parse, the arguments it left over, options given twice,
// --check, and then the values. A failed parse returns at once with CLI11's message. After that
// errors pile up, so that one command shows as many of them as possible, and whatever is in the
// list at the end makes the action acUsageError.
TCliParse ParseCommandLine(std::span<const std::string> args) {
    TCliParse result;
    // The parse reads what was asked only; ResolveOptions works out the rest.
    TAskedOptions& options = result.Options;

    CLI::App app{Wrap(kDescription, kHelpWidth) + "\n", std::string(kCliProgramName)};
    // Set before DeclareOptions runs, because CLI11 copies these defaults into an option at the
    // moment it is added. With TakeLast a repeated option is no parse error, which lets the loop
    // over the options below compare its values and name both in one message.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("-V,--version", std::string(kCliProgramName) + " " + QUILEM_VERSION,
                         "Print the version and exit");
    app.footer(Wrap(kFooter, kHelpWidth));
    app.get_formatter()->column_width(kOptionColumn);
    TOptionTexts texts;
    DeclareOptions(app, texts);

    // Arguments that name no option are collected, so that they can be told first and as what they are.
    app.allow_extras();
    // CLI11 takes its arguments in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CallForHelp and CallForVersion derive from ParseError, so their handlers must stand before
    // its own; behind it, a call for help would be told as a usage error.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.Action = acPrint;
        result.Text = app.help();
        return result;
    } catch (const CLI::CallForVersion& version) {
        result.Action = acPrint;
        // CLI11 hands over the text given to set_version_flag as the exception's message, without
        // a line end.
        result.Text = std::string(version.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& error) {
        result.Action = acUsageError;
        result.Errors.push_back({error.what()});
        result.Errors.push_back({"see '" + std::string(kCliProgramName) + " --help' for the options"});
        return result;
    }

    std::vector<std::string> unknown;
    std::vector<std::string> unexpected;
    bool afterDashes = false;
    // Sorts the leftovers. --colour=red is kept as the unknown option --colour, while a word
    // without a dash, or a lone -, is an unexpected argument. After the first -- a leading dash
    // means nothing any more, so -x is an argument there too; that -- itself is not reported.
    for (const std::string& extra : app.remaining()) {
        if (extra == "--" && !afterDashes)
            afterDashes = true;
        else if (!afterDashes && extra.size() > 1 && extra.starts_with('-'))
            unknown.push_back(extra.substr(0, extra.find('=')));
        else
            unexpected.push_back(extra);
    }
    // A value after an unknown option is most likely that option's: the option is what to tell.
    for (const std::string& option : unknown)
        result.Errors.push_back({"unknown option " + option});
    if (unknown.empty())
        for (const std::string& argument : unexpected)
            result.Errors.push_back({"unexpected argument '" + argument + "' (the file to write goes after -o)"});
    // An option given twice is refused unless it says the same both times: which of two files or
    // percents was meant cannot be told, and taking the last one hides a refused value.
    for (const CLI::Option* option : app.get_options()) {
        // results() holds the raw text of each use, not just the one that TakeLast picks. The
        // comparison is of texts, not numbers: -n 10 and -n 0xA together are refused though both
        // mean ten, while -n 10 twice passes. For an option that was not given the list is empty,
        // the search finds nothing, and the loop goes on before front() would be called on an
        // empty list.
        const std::vector<std::string>& values = option->results();
        const auto other = std::find_if(values.begin(), values.end(),
                                        [&values](const std::string& value) { return value != values.front(); });
        if (other == values.end())
            continue;
        // -a, -c, -g, -t and -k have no long name, so the short one stands in; front() of an empty
        // list of names would be undefined.
        const std::string name =
            !option->get_lnames().empty() ? option->get_lnames().front() : option->get_snames().front();
        const char shortName = option->get_snames().empty() ? '\0' : option->get_snames().front().front();
        const std::string longName = option->get_lnames().empty() ? "" : option->get_lnames().front();
        // A flag is not among ValueOptions, so OptionSpelling would return an empty text for it;
        // its long name is shown instead, even where the user typed the short one.
        const std::string spelt =
            option->get_expected_min() > 0 ? OptionSpelling(args, shortName, longName) : "--" + name;
        result.Errors.push_back(
            {spelt + ": given twice, as '" + values.front() + "' and as '" + *other + "': give it once"});
    }
    // Taken before the values are read, so only unknown options, stray arguments and repeated
    // options earn the pointer to --help at the end. A value refused later does not change it.
    const bool hint = !result.Errors.empty();
    if (texts.Check && !hint) {
        // The report holds every value; any other option would be a mistake.
        if (args.size() != 2 && !(args.size() == 1 && args[0].starts_with("--check="))) {
            result.Action = acUsageError;
            result.Errors.push_back({"--check: takes no other option; the report holds the run's values"});
            return result;
        }
        // The report's name goes on as text. None of the run's values has been read yet, so the
        // rest of the options keep their defaults.
        result.Action = acCheck;
        options.Extras.Check = *texts.Check;
        return result;
    }

    // Every value is read into its number here, once; the checks of values that depend on one
    // another come with the later of them, and the errors in the order of the options.
    const TOptionSpelling spelling = [args](std::string_view name) -> std::string {
        for (const TValueOption& option : ValueOptions())
            if ((name.size() == 1 && option.Short == name[0]) || (!option.Long.empty() && option.Long == name))
                return OptionSpelling(args, option.Short, option.Long);
        return "--" + std::string(name); // a flag, which is spelt by its long name
    };
    // Records a refusal and lets the parse go on, so that the options after it are checked as
    // well.
    const auto refuse = [&](std::string_view name, const std::string& message) {
        result.Errors.push_back({spelling(name) + ": " + message});
    };
    // The text starts as -, so it is empty only when the user gave an empty name, as in --output=
    // with nothing after it.
    options.Output = texts.Output;
    if (options.Output.empty())
        refuse("output", "the file name is empty");
    for (TOptionError& error : ReadCompositionOptions(texts.Composition, options))
        result.Errors.push_back(std::move(error));
    if (texts.Length) {
        // The optional is tested before its number is compared. A text that is no number and a
        // number past the limit get the same message, and in both cases Length keeps its default
        // while the other options are checked.
        if (const auto length = ParseUnsignedText(*texts.Length); length && *length <= kMaxLength)
            options.Length = *length;
        else
            refuse("length", "'" + *texts.Length + "' is not a number 0.." + std::to_string(kMaxLength));
    }
    // The count goes beyond the desktop program's field's 65,000.
    if (texts.Count) {
        if (const auto value = ParseUnsignedText(*texts.Count))
            options.Count = *value;
        else
            refuse("count", "'" + *texts.Count + "' is not a number 0..4294967295");
    }
    options.Rna = texts.Rna;
    options.Quiet = texts.Quiet;
    // Writes into the options and returns its refusals, as the other checks called from here do;
    // they are moved into the list in the order of the calls, which is the order the user reads
    // them in.
    for (TOptionError& error : ApplyPipelineOptions(texts.Pipeline, options, spelling))
        result.Errors.push_back(std::move(error));
    // Reads options.Output and options.Paired as they stand at this point, so this call belongs
    // after whatever fills them.
    for (TOptionError& error :
         ApplyOutputOptions(texts.Extras, options.Output, options.Paired, options.Extras, spelling))
        result.Errors.push_back(std::move(error));
    if (texts.Seed) {
        // Without -s options.Seed is left alone here, so a seed of 0 given by the user stays apart
        // from no seed at all.
        options.Seed = ParseSeedText(*texts.Seed);
        if (!options.Seed)
            refuse("seed", "'" + *texts.Seed + "' is not a decimal number 0..4294967295");
    }
    // --like is bound among the composition's texts, but the checks of the Markov options depend
    // on it as well. Both copies must be made before CheckMarkovOptions is called.
    texts.Markov.Like = texts.Composition.Like.has_value();
    texts.Markov.LikeFile = texts.Composition.Like.value_or("");
    options.PerRecord = texts.Markov.PerRecord;
    // Without --shape the records come from the file of --like, so whether -l, -n and
    // --first-record were given is checked here. With --shape the same three facts go to
    // CheckShapeOptions below, and checking them here too could tell one mistake twice.
    if (texts.Markov.PerRecord && !texts.Shape)
        for (TOptionError& error : CheckPerRecordCount(
                 {texts.Length.has_value(), texts.Count.has_value(), texts.Pipeline.FirstRecord.has_value()}, spelling))
            result.Errors.push_back(std::move(error));
    for (TOptionError& error : CheckMarkovOptions(texts.Markov, options.Order))
        result.Errors.push_back(std::move(error));
    options.ChainFile = texts.Markov.Chain;
    const TShapeTexts shapeTexts{texts.Shape, texts.Length.has_value(), texts.Count.has_value(),
                                 texts.Pipeline.FirstRecord.has_value()};
    for (TOptionError& error : CheckShapeOptions(shapeTexts, options, spelling))
        result.Errors.push_back(std::move(error));
    TShuffleTexts& shuffle = texts.Shuffle;
    // Gathers the names of the listed options that came along with --shuffle, for
    // CheckShuffleOptions to judge; without --shuffle nothing is added. Only the first entry
    // spells out std::pair: it fixes the element type of the list, and the braces after it are
    // converted to that type. The names have no dashes, as `spelling` expects them. An option that
    // makes no sense beside a shuffle needs its own entry here to be noticed.
    for (const auto& [given, name] : {std::pair{texts.Length.has_value(), "length"},
                                      {texts.Composition.Percent[0].has_value(), "a"},
                                      {texts.Composition.Percent[1].has_value(), "c"},
                                      {texts.Composition.Percent[2].has_value(), "g"},
                                      {texts.Composition.Percent[3].has_value(), "t"},
                                      {texts.Composition.Gc.has_value(), "gc"},
                                      {texts.Composition.Like.has_value(), "like"},
                                      {texts.Markov.Order.has_value(), "order"},
                                      {texts.Markov.Chain.has_value(), "chain"},
                                      {texts.Shape.has_value(), "shape"},
                                      {texts.Rna, "rna"},
                                      {texts.Pipeline.Paired.has_value(), "paired"}})
        if (given && shuffle.File)
            shuffle.Others.push_back(name);
    for (TOptionError& error : CheckShuffleOptions(shuffle, options, spelling))
        result.Errors.push_back(std::move(error));
    // A shuffle keeps each position's case, a soft mask among them, unless --upper asks for capitals.
    if (shuffle.File && !texts.Pipeline.Upper)
        options.Layout.Upper = false;
    // Pairs are two records of the stream each, and a shape gives one name and length a record:
    // the mates of a pair would take two of its records, under two names.
    if (texts.Shape && options.Paired)
        refuse("paired", "cannot go with --shape, whose FILE gives each record its own name and length: write "
                         "the reads of a shape to one file");
    else if (texts.Markov.PerRecord && options.Paired)
        refuse("paired", "cannot go with --per-record, which gives each record its own name, length and chain: "
                         "write the records to one file");
    // Added after the last check, so that it closes the list of errors.
    if (hint)
        result.Errors.push_back({"see '" + std::string(kCliProgramName) + " --help' for the options"});
    if (!result.Errors.empty())
        result.Action = acUsageError;
    return result;
}

// Works out what the parse leaves open, reading files where the options name them. The first case
// that applies decides: a shuffle, a chain for each record, one chain counted from the file of
// --like, and otherwise the composition, with a chain file read before it. --per-record must be
// tested before the order, since a run with both would otherwise get a single chain. With --like
// and order 0 neither chain case applies, and the work goes on to ResolveComposition.
TResolution ResolveOptions(const TAskedOptions& options, TFileSystem& system) {
    TResolution resolution;
    TResolvedOptions& resolved = resolution.Resolved;
    std::vector<TOptionError>& errors = resolution.Errors;
    // A shuffle's letters are FILE's own: nothing else to work out.
    if (options.Shuffle) {
        // `errors` and `resolved` are references into `resolution`, so filling them fills what is
        // returned.
        errors = ReadShuffleOption(options, resolved);
        return resolution;
    }
    // Every file is read and every refusal told, so that one command shows all that is wrong:
    // the shape first, as it is quicker to read than a genome's composition.
    errors = ReadShapeOption(options, resolved);
    // Appends to the refusals already there, where an assignment would drop those of the shape.
    const auto add = [&errors](std::vector<TOptionError> more) {
        errors.insert(errors.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    // A chain for each record, after the shape whose records take them.
    if (options.LikeInput && options.PerRecord) {
        // Chains are measured only for a shape that was read without errors; otherwise the file of
        // --like is left unread and the shape's refusals stand alone. Either way this case ends
        // here and does not reach ResolveComposition.
        if (errors.empty())
            add(MeasureRecordChains(*options.LikeInput, options.Order, options, resolved));
        return resolution;
    }
    // The chain is counted in the same read of --like's file that measures its composition.
    if (options.LikeInput && options.Order != 0) {
        add(MeasureLike(*options.LikeInput, options.Order, resolved));
        return resolution;
    }
    if (options.ChainFile) {
        // Refusals from the chain file do not end the work: ResolveComposition still runs below
        // and adds its own.
        add(ReadChainFile(system, *options.ChainFile, resolved));
        // The chains of records go with the shape of those records.
        const std::size_t chains = resolved.RecordChains.size();
        // A file without chains of records asks nothing of the shape. One with chains for 3
        // records is refused beside a shape of 2, and also without a shape; the test for a missing
        // shape comes first because Count is called through it.
        if (chains != 0 && (!resolved.Shape || resolved.Shape->Count() != chains))
            add({{"--chain: " + *options.ChainFile + " holds the chains of " + std::to_string(chains) +
                  " records, and they go with a --shape of as many records"}});
    }
    add(ResolveComposition(options, resolved));
    return resolution;
}

// Joins the two steps. Help, the version, --check and usage errors return right after the parse,
// before ResolveOptions reads anything.
TCliParse ReadCommandLine(std::span<const std::string> args, TFileSystem& system) {
    TCliParse parse = ParseCommandLine(args);
    if (parse.Action != acRun)
        return parse;
    // The file of --like is read only for a command that is otherwise sound.
    TResolution resolution = ResolveOptions(parse.Options, system);
    // Replaces the resolved part of the options as a whole and leaves the other fields as they
    // were parsed. Whatever ParseCommandLine put into that part is lost here, so a value it reads
    // must sit outside it, or be carried over by ResolveOptions, to reach the run.
    static_cast<TResolvedOptions&>(parse.Options) = std::move(resolution.Resolved);
    // This overwrites nothing: a parse that holds errors has the action acUsageError and has
    // already returned above.
    parse.Errors = std::move(resolution.Errors);
    if (!parse.Errors.empty())
        parse.Action = acUsageError;
    return parse;
}
