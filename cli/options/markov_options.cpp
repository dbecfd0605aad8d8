/*
 * Checks the options that ask for a Markov chain and fills TResolvedOptions with what the letters
 * are drawn from: one chain for the whole run, or a chain for each record. A chain is either
 * counted from the file of --like, in the same read that measures its composition, or parsed from
 * the text of --chain. CheckMarkovOptions comes first, as it yields the order that the measuring
 * functions take. They report a refusal as a non-empty vector, and may have set part of the
 * resolved options by then, so the result counts only when the vector is empty. The helpers at the
 * end judge whether the words counted are enough for the order, which gives a warning and not a
 * refusal.
 */
#include "cli/options/markov_options.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cli/input/file_reading.h"
#include "cli/input/record_chains.h"
#include "cli/input/shape_file.h"
#include "cli/options/cli_options.h"
#include "cli/options/composition_options.h"
#include "cli/options/shape_options.h"
#include "engine/draw/kmer_counts.h"
#include "engine/draw/markov_chain.h"
#include "engine/draw/markov_chain_text.h"
#include "fields/integer_text.h"

namespace {

// Whether the file at `path` starts as the chains of records do: only they may be longer than
// one chain's text.
bool StartsAsRecordChains(TFileSystem& system, const std::string& path) {
    try {
        TFileReader reader(system, path);
        std::string start(64, '\0');
        // The read may give fewer than 64 bytes, so the buffer is cut to what came and no padding
        // zeros are judged as text.
        start.resize(reader.Read(start));
        return IsRecordChainsText(start);
    } catch (const EInOutError&) {
        return false; // told when the whole file is read
    }
}

} // namespace

std::optional<std::uint32_t> ParseOrderText(std::string_view text) {
    const auto value = ParseIntegerText(text);
    // The sign is tested before the cast, which would wrap a negative number round to a large
    // unsigned one.
    if (!value || *value < 0 || static_cast<std::uint32_t>(*value) > kMaxMarkovOrder)
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// Collects the errors of all the checks instead of stopping at the first, so an unreadable --order
// without --like gives two lines. The order stays 0, the composition alone, when --order is
// missing or refused.
std::vector<TOptionError> CheckMarkovOptions(const TMarkovTexts& texts, std::uint32_t& order) {
    std::vector<TOptionError> errors;
    order = 0;
    if (texts.Order) {
        if (const auto value = ParseOrderText(*texts.Order))
            order = *value;
        else
            errors.push_back({"--order: '" + *texts.Order + "' is not an order 0.." + std::to_string(kMaxMarkovOrder)});
        if (!texts.Like)
            errors.push_back({"--order: goes only with --like, whose file the chain is counted from"});
    }
    if (texts.Chain && (texts.Like || texts.Order))
        errors.push_back({"--chain: the chain is read from its file; --like and --order cannot go with it"});
    if (texts.PerRecord && !texts.Like)
        errors.push_back({"--per-record: goes only with --like, in whose records the chains are counted"});
    if (texts.PerRecord && texts.LikeFile == "-")
        errors.push_back(
            {"--per-record: reads the file of --like more than once, and the standard input can be read once"});
    return errors;
}

std::vector<TOptionError> CheckPerRecordCount(const TPerRecordTexts& texts, const TOptionSpelling& spelling) {
    std::vector<TOptionError> errors;
    if (texts.Length)
        errors.push_back({spelling("length") + ": cannot go with --per-record, whose records are those of --like's "
                                               "file, each of its own length"});
    // A count passes when --first-record is given too: the two together name a slice of the file's
    // records, while a count alone would contradict the number of records that the file holds.
    if (texts.Count && !texts.FirstRecord)
        errors.push_back({spelling("count") + ": cannot go with --per-record, whose records are those of --like's "
                                              "file, but for the records of a slice, with --first-record"});
    return errors;
}

// Goes through the file twice: MeasureComposition counts the whole file's words, then
// CountRecordChains counts each record and is handed the whole file's chain to fall back on. That
// is why CheckMarkovOptions refuses the standard input here.
std::vector<TOptionError> MeasureRecordChains(const std::string& path, std::uint32_t order,
                                              const TAskedOptions& options, TResolvedOptions& resolved) {
    TKmerCounts words(order);
    if (auto errors = MeasureComposition(path, resolved, &words); !errors.empty())
        return errors;
    const auto whole = std::make_shared<const TMarkovChain>(TMarkovChain::FromCounts(words));
    TRecordChains counted;
    try {
        counted = CountRecordChains(path, order, whole);
    } catch (const EUnreadableShape& error) {
        return {{"--like: " + error.Message()}};
    } catch (const ETooManyRecordChains& error) {
        return {{"--per-record: " + path + ": " + error.Message()}};
    }
    // Composed before counted.Shape can be moved away below, as it needs the number of records.
    const std::string counts = "chains of order " + std::to_string(order) + ", one counted in each of " +
                               std::to_string(counted.Shape.Count()) + " records, ";
    // Records too short for their order are told at once, as a file too small for its order is.
    const std::uint64_t fewest = kFewestCountsPerContext << (2 * order);
    // A record without letters takes the whole file's chain, and copies nothing of its own.
    std::size_t sparse = 0;
    // Order 2 has 16 contexts, so a record needs 10 << 4 = 160 words of 3 letters to escape the
    // count. The chains are compared as pointers: a record that was given the whole file's chain
    // holds the same object, and is not reported as copying itself.
    for (std::size_t i = 0; i < counted.Words.size(); ++i)
        if (counted.Words[i] < fewest && counted.Chains[i] != whole)
            ++sparse;
    // Order 0 has a single empty context and no stretches to copy, so short records need no
    // warning there.
    if (order != 0 && sparse != 0)
        resolved.Warnings.push_back("warning: --order " + std::to_string(order) +
                                    " --per-record: " + std::to_string(sparse) + " of the " +
                                    std::to_string(counted.Words.size()) + " records of " + path + " hold fewer than " +
                                    std::to_string(fewest) + " words of " + std::to_string(order + 1) + " letters, " +
                                    std::to_string(kFewestCountsPerContext) + " for each of their " +
                                    std::to_string(std::uint64_t{1} << (2 * order)) +
                                    " contexts: their chains copy stretches of them; a lower --order follows their "
                                    "statistics");
    // Without --shape the file supplies both the records and their chains. They are moved over
    // together, so chain i stays that of record i + 1.
    if (!resolved.Shape) {
        // The records are the file's own.
        resolved.Shape = std::make_shared<const TRecordShape>(std::move(counted.Shape));
        resolved.RecordChains = std::move(counted.Chains);
        resolved.CompositionNote = counts + resolved.CompositionNote;
        std::vector<TOptionError> errors = ApplyShape(options, resolved, path);
        // Puts this option's name in place of the one before the first colon, so that "--x:
        // reason" becomes "--per-record: reason". Each line from ApplyShape must hold a colon:
        // without one, find gives npos and substr throws std::out_of_range.
        for (TOptionError& error : errors)
            error.Line = "--per-record" + error.Line.substr(error.Line.find(':'));
        return errors;
    }
    // Each record of --shape from the record of its name.
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    // The keys are views of the names, so counted.Shape has to stay in place while the map is
    // used; this branch does not move it. As emplace keeps an entry that is already there, the
    // first of several records with one name gives the chain.
    for (std::uint32_t number = 1; number <= counted.Shape.Count(); ++number)
        numbers.emplace(counted.Shape.Name(number), number);
    std::vector<std::shared_ptr<const TMarkovChain>> chains;
    const TRecordShape& shape = *resolved.Shape;
    for (std::uint32_t number = 1; number <= shape.Count(); ++number) {
        const auto found = numbers.find(shape.Name(number));
        // The first name that is not found ends the run's set-up, before RecordChains is touched,
        // since a record without a chain would have nothing to draw its letters from.
        if (found == numbers.end())
            return {{"--per-record: the record " + std::string(shape.Name(number)) + " of " +
                     options.ShapeInput.value_or("--shape") + " is not among the records of " + path +
                     ", whose chains its records take by name"}};
        // Record numbers start at 1 and the vector at 0. Only the pointer is copied, so records of
        // --shape with the same name share one chain.
        chains.push_back(counted.Chains[found->second - 1]);
    }
    resolved.RecordChains = std::move(chains);
    resolved.CompositionNote = counts + resolved.CompositionNote;
    return {};
}

// Order 0 returns early and leaves Chain empty, which makes DescribeRun draw from the pools of the
// composition. For a higher order the words must be counted before FromCounts turns them into the
// chain.
std::vector<TOptionError> MeasureLike(const std::string& path, std::uint32_t order, TResolvedOptions& resolved) {
    if (order == 0)
        return MeasureComposition(path, resolved);
    TKmerCounts words(order);
    if (auto errors = MeasureComposition(path, resolved, &words); !errors.empty())
        return errors;
    resolved.Chain = std::make_shared<const TMarkovChain>(TMarkovChain::FromCounts(words));
    // Too few words for the order only add a warning; the chain is kept and the run goes on.
    if (auto warning = SparseChainWarning(words, path == "-" ? "the standard input" : path))
        resolved.Warnings.push_back(std::move(*warning));
    // The letters follow the chain; the composition measured is what the report compares.
    resolved.CompositionNote = "chain of order " + std::to_string(order) + ", " + resolved.CompositionNote;
    return {};
}

namespace {

// The words of `length` letters counted, all of them.
std::uint64_t WordCount(const TKmerCounts& words, std::uint32_t length) {
    // The lengths asked for in this file run from 2 to words.Order() + 1, the longest being a
    // context of the full order with the letter after it.
    const std::vector<std::uint64_t> counts = words.Words(length);
    return std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
}

bool Supports(const TKmerCounts& words, std::uint32_t order) {
    // Compares totals instead of dividing, so nothing is lost to rounding: order 3 has 64 contexts
    // and needs 10 << 6 = 640 words of 4 letters. It is an average, and single contexts may still
    // have few counts or none.
    return WordCount(words, order + 1) >= kFewestCountsPerContext << (2 * order);
}

// A share of counts for each context, to one decimal.
std::string CountsText(std::uint64_t words, std::uint32_t order) {
    // Works in whole tenths and adds half a divisor to round to the nearest: 100 words at order 2
    // give (1000 + 8) >> 4 = 63, told as "6.3" for 6.25.
    const std::uint64_t tenths = (words * 10 + (std::uint64_t{1} << (2 * order)) / 2) >> (2 * order);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

} // namespace

// Walks down from the order counted and stops at the first that has enough words. With 500 words
// of 4 letters order 3 fails, as it needs 640, and 502 words of 3 letters then pass order 2, which
// needs 160. Order 0 is the floor and is not tested.
std::uint32_t HighestSupportedOrder(const TKmerCounts& words) {
    std::uint32_t order = words.Order();
    while (order > 0 && !Supports(words, order))
        --order;
    return order;
}

std::optional<std::string> SparseChainWarning(const TKmerCounts& words, const std::string& path) {
    const std::uint32_t order = words.Order();
    const std::uint32_t supported = HighestSupportedOrder(words);
    // Also the way out for order 0, which is its own highest supported order, so the text below
    // deals with orders of 1 or more.
    if (supported == order)
        return std::nullopt;
    // For 500 words at order 3 it tells 7.8 words for each of 64 contexts, and for a supported
    // order 2 with 502 words, 31.4 a context.
    return "warning: --order " + std::to_string(order) + ": " + path + " holds " +
           CountsText(WordCount(words, order + 1), order) + " words of " + std::to_string(order + 1) +
           " letters for each of the " + std::to_string(std::uint64_t{1} << (2 * order)) + " contexts of " +
           std::to_string(order) + (order == 1 ? " letter" : " letters") +
           ", too few: the chain copies stretches of the file; " +
           (supported == 0 ? std::string("it supports no order above 0, its composition alone")
                           : "it supports order " + std::to_string(supported) + " (" +
                                 CountsText(WordCount(words, supported + 1), supported) + " a context)") +
           ", where a chain wants " + std::to_string(kFewestCountsPerContext) + " or more a context";
}

std::vector<TOptionError> ReadChainFile(TFileSystem& system, const std::string& path, TResolvedOptions& resolved) {
    TFileStatus status;
    // Only a regular file is read whole; the reader refuses any other kind.
    const bool regular = system.Status(path, status) == 0 && status.Kind == fkRegular;
    // The size is compared first, so a file within 16 MiB is not opened an extra time for its
    // start. A larger one gets the higher limit only if it begins as the chains of records do.
    const std::uint64_t most = regular && status.Size > kMostChainBytes && StartsAsRecordChains(system, path)
                                   ? kMostRecordChainsBytes
                                   : kMostChainBytes;
    if (regular && status.Size > most)
        return {{"--chain: " + path + ": no chain's text, at " + std::to_string(status.Size) + " bytes"}};
    std::string text;
    try {
        // The reader gets the same limit, which holds the file to it even if it has grown since
        // its status was taken.
        text = ReadWholeFile(system, path, most);
    } catch (const EInOutError& failure) {
        return {{"--chain: " + path + ": " + std::strerror(failure.SystemError)}};
    } catch (const ENotRegularFile& refused) {
        return {{"--chain: " + path + ": " + refused.Message()}};
    } catch (const EFileTooLarge& refused) {
        return {{"--chain: " + path + ": no chain's text, at " + refused.Message()}};
    }
    // The start of the text decides the parser, so one of RecordChains and Chain is set and the
    // other is left as it was. Both parsers report bad text with the same exception.
    try {
        // The chains of a run's records, from a report of --per-record.
        if (IsRecordChainsText(text))
            resolved.RecordChains = RecordChainsFromText(text);
        else
            resolved.Chain = std::make_shared<const TMarkovChain>(ChainFromText(text));
    } catch (const EChainTextUnreadable& unreadable) {
        return {{"--chain: " + path + ": " + unreadable.Message()}};
    }
    return {};
}
