#include "cli/options/markov_options.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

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

// A chain of the highest order is a few MB of text; anything far larger is no chain.
constexpr std::uint64_t kMostChainBytes = 16 * 1024 * 1024;
// The chains of a run's records take a little more as text than in memory.
constexpr std::uint64_t kMostRecordChainsBytes = 2 * kMostRecordChainBytes;

// Whether the file at `path` starts as the chains of records do: only they may be longer than
// one chain's text.
bool StartsAsRecordChains(TFileSystem& system, const std::string& path) {
    try {
        TFileReader reader(system, path);
        std::string start(64, '\0');
        start.resize(reader.Read(start));
        return IsRecordChainsText(start);
    } catch (const EInOutError&) {
        return false; // told when the whole file is read
    }
}

} // namespace

std::optional<std::uint32_t> ParseOrderText(std::string_view text) {
    const auto value = ParseIntegerText(text);
    if (!value || *value < 0 || static_cast<std::uint32_t>(*value) > kMaxMarkovOrder)
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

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
        errors.push_back({"--per-record: reads the file of --like twice, and the standard input can be read once"});
    return errors;
}

std::vector<TOptionError> CheckPerRecordCount(const TPerRecordTexts& texts, const TOptionSpelling& spelling) {
    std::vector<TOptionError> errors;
    if (texts.Length)
        errors.push_back({spelling("length") + ": cannot go with --per-record, whose records are those of --like's "
                                               "file, each of its own length"});
    if (texts.Count && !texts.FirstRecord)
        errors.push_back({spelling("count") + ": cannot go with --per-record, whose records are those of --like's "
                                              "file, but for the records of a slice, with --first-record"});
    return errors;
}

std::vector<TOptionError> MeasureRecordChains(const std::string& path, std::uint32_t order, TCliOptions& options) {
    TKmerCounts words(order);
    if (auto errors = MeasureComposition(path, options, &words); !errors.empty())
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
    const std::string counts = "chains of order " + std::to_string(order) + ", one counted in each of " +
                               std::to_string(counted.Shape.Count()) + " records, ";
    if (!options.Shape) {
        // The records are the file's own.
        options.Shape = std::make_shared<const TRecordShape>(std::move(counted.Shape));
        options.RecordChains = std::move(counted.Chains);
        options.CompositionNote = counts + options.CompositionNote;
        std::vector<TOptionError> errors = ApplyShape(options, path);
        for (TOptionError& error : errors)
            error.Line = "--per-record" + error.Line.substr(error.Line.find(':'));
        return errors;
    }
    // Each record of --shape from the record of its name.
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    for (std::uint32_t number = 1; number <= counted.Shape.Count(); ++number)
        numbers.emplace(counted.Shape.Name(number), number);
    std::vector<std::shared_ptr<const TMarkovChain>> chains;
    const TRecordShape& shape = *options.Shape;
    for (std::uint32_t number = 1; number <= shape.Count(); ++number) {
        const auto found = numbers.find(shape.Name(number));
        if (found == numbers.end())
            return {{"--per-record: the record " + std::string(shape.Name(number)) + " of " +
                     options.ShapeInput.value_or("--shape") + " is not among the records of " + path +
                     ", whose chains its records take by name"}};
        chains.push_back(counted.Chains[found->second - 1]);
    }
    options.RecordChains = std::move(chains);
    options.CompositionNote = counts + options.CompositionNote;
    return {};
}

std::vector<TOptionError> MeasureLike(const std::string& path, std::uint32_t order, TCliOptions& options) {
    if (order == 0)
        return MeasureComposition(path, options);
    TKmerCounts words(order);
    if (auto errors = MeasureComposition(path, options, &words); !errors.empty())
        return errors;
    options.Chain = std::make_shared<const TMarkovChain>(TMarkovChain::FromCounts(words));
    // The letters follow the chain; the composition measured is what the report compares.
    options.CompositionNote = "chain of order " + std::to_string(order) + ", " + options.CompositionNote;
    return {};
}

std::vector<TOptionError> ReadChainFile(TFileSystem& system, const std::string& path, TCliOptions& options) {
    TFileStatus status;
    if (system.Status(path, status) == 0 && status.Size > kMostChainBytes &&
        (status.Size > kMostRecordChainsBytes || !StartsAsRecordChains(system, path)))
        return {{"--chain: " + path + ": no chain's text, at " + std::to_string(status.Size) + " bytes"}};
    std::string text;
    try {
        text = ReadWholeFile(system, path);
    } catch (const EInOutError& failure) {
        return {{"--chain: " + path + ": " + std::strerror(failure.SystemError)}};
    }
    try {
        // The chains of a run's records, from a report of --per-record.
        if (IsRecordChainsText(text))
            options.RecordChains = RecordChainsFromText(text);
        else
            options.Chain = std::make_shared<const TMarkovChain>(ChainFromText(text));
    } catch (const EChainTextUnreadable& unreadable) {
        return {{"--chain: " + path + ": " + unreadable.Message()}};
    }
    return {};
}
