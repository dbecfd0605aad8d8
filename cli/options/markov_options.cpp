#include "cli/options/markov_options.h"

#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

#include "cli/input/file_reading.h"
#include "cli/options/cli_options.h"
#include "cli/options/composition_options.h"
#include "engine/draw/kmer_counts.h"
#include "engine/draw/markov_chain.h"
#include "engine/draw/markov_chain_text.h"
#include "fields/integer_text.h"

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
    return errors;
}

std::vector<TOptionError> MeasureLike(const std::string& path, std::uint32_t order, TCliOptions& options) {
    if (order == 0)
        return MeasureComposition(path, options);
    TKmerCounts words(order);
    if (auto errors = MeasureComposition(path, options, &words); !errors.empty())
        return errors;
    options.Chain = std::make_shared<const TMarkovChain>(TMarkovChain::FromCounts(words));
    if (auto warning = SparseChainWarning(words, path == "-" ? "the standard input" : path))
        options.Warnings.push_back(std::move(*warning));
    // The letters follow the chain; the composition measured is what the report compares.
    options.CompositionNote = "chain of order " + std::to_string(order) + ", " + options.CompositionNote;
    return {};
}

namespace {

// The words of `length` letters counted, all of them.
std::uint64_t WordCount(const TKmerCounts& words, std::uint32_t length) {
    const std::vector<std::uint64_t> counts = words.Words(length);
    return std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
}

bool Supports(const TKmerCounts& words, std::uint32_t order) {
    return WordCount(words, order + 1) >= kFewestCountsPerContext << (2 * order);
}

// A share of counts for each context, to one decimal.
std::string CountsText(std::uint64_t words, std::uint32_t order) {
    const std::uint64_t tenths = (words * 10 + (std::uint64_t{1} << (2 * order)) / 2) >> (2 * order);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

} // namespace

std::uint32_t HighestSupportedOrder(const TKmerCounts& words) {
    std::uint32_t order = words.Order();
    while (order > 0 && !Supports(words, order))
        --order;
    return order;
}

std::optional<std::string> SparseChainWarning(const TKmerCounts& words, const std::string& path) {
    const std::uint32_t order = words.Order();
    const std::uint32_t supported = HighestSupportedOrder(words);
    if (supported == order)
        return std::nullopt;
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

std::vector<TOptionError> ReadChainFile(TFileSystem& system, const std::string& path, TCliOptions& options) {
    TFileStatus status;
    if (system.Status(path, status) == 0 && status.Size > kMostChainBytes)
        return {{"--chain: " + path + ": no chain's text, at " + std::to_string(status.Size) + " bytes"}};
    std::string text;
    try {
        text = ReadWholeFile(system, path, kMostChainBytes);
    } catch (const EInOutError& failure) {
        return {{"--chain: " + path + ": " + std::strerror(failure.SystemError)}};
    } catch (const ENotRegularFile& refused) {
        return {{"--chain: " + path + ": " + refused.Message()}};
    } catch (const EFileTooLarge& refused) {
        return {{"--chain: " + path + ": no chain's text, at " + refused.Message()}};
    }
    try {
        options.Chain = std::make_shared<const TMarkovChain>(ChainFromText(text));
    } catch (const EChainTextUnreadable& unreadable) {
        return {{"--chain: " + path + ": " + unreadable.Message()}};
    }
    return {};
}
