#include "cli/options/markov_options.h"

#include <cstring>
#include <memory>

#include "cli/input/file_reading.h"
#include "cli/options/cli_options.h"
#include "cli/options/composition_options.h"
#include "engine/draw/kmer_counts.h"
#include "engine/draw/markov_chain.h"
#include "engine/draw/markov_chain_text.h"
#include "fields/integer_text.h"

namespace {

// A chain of the highest order is a few MB of text; anything far larger is no chain.
constexpr std::uint64_t kMostChainBytes = 16 * 1024 * 1024;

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
    return errors;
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
    if (system.Status(path, status) == 0 && status.Size > kMostChainBytes)
        return {{"--chain: " + path + ": no chain's text, at " + std::to_string(status.Size) + " bytes"}};
    std::string text;
    try {
        text = ReadWholeFile(system, path);
    } catch (const EInOutError& failure) {
        return {{"--chain: " + path + ": " + std::strerror(failure.SystemError)}};
    }
    try {
        options.Chain = std::make_shared<const TMarkovChain>(ChainFromText(text));
    } catch (const EChainTextUnreadable& unreadable) {
        return {{"--chain: " + path + ": " + unreadable.Message()}};
    }
    return {};
}
