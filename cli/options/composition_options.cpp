/*
 * Turns the percent options, or the letters counted in a file, into four whole percents for a, c,
 * g and t that add up to 100. ReadCompositionOptions comes first and reads the texts into the
 * request without opening a file; ResolveComposition then either shares out what the request
 * leaves open or has MeasureComposition count the file of --like. Failures come back as lists of
 * errors, and an empty list means that the step succeeded.
 */
#include "cli/options/composition_options.h"

#include <algorithm>
#include <numeric>

#include "cli/input/like_file.h"
#include "cli/options/cli_options.h"
#include "fields/integer_text.h"

namespace {

// The position of a letter here is its index in Named, Percent, Percents and the counts, and in
// the groups of ShareComposition, so the order cannot change in one place alone.
constexpr std::array<char, 4> kLetters{'a', 'c', 'g', 't'};

// One group of letters that share a total: all four and 100, or with --gc c and g, and a and t.
struct TGroup {
    // Indexes into kLetters. Their order also decides which unnamed letter gets an extra percent
    // first.
    std::vector<std::size_t> Letters;
    std::int32_t Total;
};

// Returns the named letters of the group as text, such as "a=30 c=20", and their total in `sum`,
// which is reset first; with none named, the text is empty and the sum 0.
std::string NamedValues(const TCompositionRequest& request, const TGroup& group, std::int32_t& sum) {
    std::string values;
    sum = 0;
    for (const std::size_t letter : group.Letters) {
        if (!request.Named[letter])
            continue;
        values.append(values.empty() ? "" : " ").append(1, kLetters[letter]).append("=");
        values += std::to_string(*request.Named[letter]);
        sum += *request.Named[letter];
    }
    return values;
}

// Gives the letters of `group` that are not named what the named ones leave; the refusal when
// that cannot be done.
std::optional<std::string> ShareGroup(const TCompositionRequest& request, const TGroup& group,
                                      TCompositionChoice& choice) {
    std::int32_t sum = 0;
    const std::string values = NamedValues(request, group, sum);
    std::vector<std::size_t> unnamed;
    for (const std::size_t letter : group.Letters)
        if (!request.Named[letter])
            unnamed.push_back(letter);
    // With a letter left to fill, the named ones may already reach the total, and the others get
    // 0; with all named, the sum must match exactly.
    const bool fits = unnamed.empty() ? sum == group.Total : sum <= group.Total;
    if (!fits) {
        const std::string sumText = " add up to " + std::to_string(sum);
        if (!request.Gc)
            return values + sumText + (unnamed.empty() ? ", not 100" : ", more than 100");
        // With one letter of the pair named, only a value above the pair's share fails.
        const std::string pair{kLetters[group.Letters[0]], '+', kLetters[group.Letters[1]]};
        // For example, --gc 40 with -a 70 gives "--gc 40 gives a+t=60, but a=70 is more than
        // that".
        return "--gc " + std::to_string(*request.Gc) + " gives " + pair + "=" + std::to_string(group.Total) + ", but " +
               values + (unnamed.empty() ? sumText : " is more than that");
    }
    for (const std::size_t letter : group.Letters)
        if (request.Named[letter])
            choice.Percents[letter] = *request.Named[letter];
    if (unnamed.empty())
        return std::nullopt;
    choice.Shared = true;
    // Not negative, since a sum above the total was refused above; the unsigned division below
    // relies on that.
    const auto left = static_cast<std::size_t>(group.Total - sum);
    // The remainder goes out one percent at a time to the first unnamed letters: -a 30 leaves 70
    // for three, so c=24, g=23 and t=23.
    for (std::size_t i = 0; i < unnamed.size(); ++i)
        choice.Percents[unnamed[i]] = static_cast<std::int32_t>(left / unnamed.size() + (i < left % unnamed.size()));
    return std::nullopt;
}

// Narrowing to a byte loses nothing as long as the percents are within 0..100, which both callers
// ensure.
TComposition CompositionOf(const TPercents& percents) {
    return {static_cast<std::uint8_t>(percents[0]), static_cast<std::uint8_t>(percents[1]),
            static_cast<std::uint8_t>(percents[2]), static_cast<std::uint8_t>(percents[3])};
}

} // namespace

std::optional<std::int32_t> ParsePercentText(std::string_view text) {
    const auto value = ParseIntegerText(text);
    if (!value || *value < 0 || *value > 100)
        return std::nullopt;
    return value;
}

TCompositionChoice ShareComposition(const TCompositionRequest& request) {
    TCompositionChoice choice;
    std::vector<TGroup> groups;
    // The totals of the two pairs add up to 100, so filling each pair exactly fills the whole:
    // --gc 41 alone gives c=21 g=20 and a=30 t=29.
    if (request.Gc)
        groups = {{{1, 2}, *request.Gc}, {{0, 3}, 100 - *request.Gc}};
    else
        groups = {{{0, 1, 2, 3}, 100}};
    // A refused group does not stop the loop, so both pairs can report an error at once. Percents
    // is complete only when Refusals is empty.
    for (const TGroup& group : groups)
        if (auto refusal = ShareGroup(request, group, choice))
            choice.Refusals.push_back({std::move(*refusal)});
    return choice;
}

// Rounds down, then gives the missing percents to the largest remainders: counts 1, 1, 1, 0 give
// 33, 33, 33, 0 and then 34, 33, 33, 0. The counts must not all be 0, as their total is the
// divisor.
TPercents LargestRemainderPercents(const std::array<std::uint64_t, 4>& counts) {
    // Counts of files that fit on a disk: 100 times a count stays far from 2^64.
    const std::uint64_t total = std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
    TPercents percents{};
    std::array<std::uint64_t, 4> remainders{};
    std::int32_t given = 0;
    for (std::size_t letter = 0; letter < counts.size(); ++letter) {
        percents[letter] = static_cast<std::int32_t>(counts[letter] * 100 / total);
        remainders[letter] = counts[letter] * 100 % total;
        given += percents[letter];
    }
    std::array<std::size_t, 4> order{0, 1, 2, 3};
    // Stable, so that equal remainders keep the order a, c, g, t and the same counts give the same
    // percents.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return remainders[x] > remainders[y]; });
    // Four remainders, each below the total, leave at most 3 percents missing, so the index stays
    // within `order`. A letter with remainder 0 gets none, which keeps an absent letter at 0.
    for (std::int32_t i = 0; i < 100 - given; ++i)
        ++percents[order[static_cast<std::size_t>(i)]];
    return percents;
}

std::string PercentsText(const TPercents& percents) {
    std::string text;
    for (std::size_t letter = 0; letter < percents.size(); ++letter)
        text.append(letter == 0 ? "" : " ").append(1, kLetters[letter]).append("=") += std::to_string(percents[letter]);
    return text;
}

// A value that cannot be read leaves its field empty, just as if the option were absent, so only
// the returned errors tell the two apart.
std::vector<TOptionError> ReadCompositionOptions(const TCompositionTexts& texts, TAskedOptions& options) {
    std::vector<TOptionError> errors;
    TCompositionRequest& request = options.Asked;
    const auto read = [&](const std::optional<std::string>& text, const std::string& option) {
        std::optional<std::int32_t> value;
        if (text) {
            value = ParsePercentText(*text);
            // A fraction is the likeliest mistake, and the range alone does not tell it.
            const bool fraction = text->find_first_of(".,") != std::string::npos;
            if (!value)
                errors.push_back({option + ": '" + *text + "' is not a percent 0..100" +
                                  (fraction ? ": percents are whole numbers" : "")});
        }
        return value;
    };
    for (std::size_t letter = 0; letter < kLetters.size(); ++letter)
        request.Named[letter] = read(texts.Percent[letter], std::string{'-', kLetters[letter]});
    request.Gc = read(texts.Gc, "--gc");
    options.LikeInput = texts.Like;

    // Goes by the texts, not the values read, so an option with a bad value still counts as a
    // conflict with --like.
    if (texts.Like) {
        std::vector<std::string> others;
        for (std::size_t letter = 0; letter < kLetters.size(); ++letter)
            if (texts.Percent[letter])
                others.push_back({'-', kLetters[letter]});
        if (texts.Gc)
            others.push_back("--gc");
        if (!others.empty()) {
            std::string named = others.front();
            for (std::size_t i = 1; i < others.size(); ++i)
                named.append(i + 1 == others.size() ? " and " : ", ").append(others[i]);
            errors.push_back({"--like sets the whole composition; " + named + " cannot go with it"});
        }
    }
    return errors;
}

std::vector<TOptionError> ResolveComposition(const TAskedOptions& options, TResolvedOptions& resolved) {
    if (options.LikeInput)
        return MeasureComposition(*options.LikeInput, resolved);
    const TCompositionRequest& request = options.Asked;
    const TCompositionChoice choice = ShareComposition(request);
    if (!choice.Refusals.empty())
        return choice.Refusals;
    resolved.Composition = CompositionOf(choice.Percents);
    const bool anyNamed = request.Gc || std::any_of(request.Named.begin(), request.Named.end(),
                                                    [](const auto& named) { return named.has_value(); });
    // Shared is also set when no option was given and each letter gets 25; anyNamed keeps that
    // default from being announced.
    if (choice.Shared && anyNamed)
        resolved.CompositionNote = "composition " + PercentsText(choice.Percents);
    return {};
}

// Writes to `resolved` only after the file has been read and at least one letter counted. `words`
// is just handed on to CountNucleotides.
std::vector<TOptionError> MeasureComposition(const std::string& path, TResolvedOptions& resolved, TKmerCounts* words) {
    std::array<std::uint64_t, 4> counts{};
    try {
        counts = CountNucleotides(path, words);
    } catch (const EUnreadableFile& error) {
        return {{"--like: " + error.Message()}};
    }
    const std::uint64_t total = std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
    // Must come before LargestRemainderPercents, which divides by this total.
    if (total == 0)
        return {{"--like: " + path + ": no a, c, g, t or u in a FASTA or FASTQ sequence"}};
    const TPercents percents = LargestRemainderPercents(counts);
    resolved.Composition = CompositionOf(percents);
    const std::string file = path == "-" ? "the standard input" : path;
    resolved.CompositionNote =
        "composition " + PercentsText(percents) + " (from " + std::to_string(total) + " letters of " + file + ")";
    return {};
}
