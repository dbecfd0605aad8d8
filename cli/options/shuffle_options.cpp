/*
 * Checks --shuffle and its companions, then turns FILE into two shapes. CheckShuffleOptions parses
 * the texts, gathers the refusals and leaves the settings in options.Shuffle, without which
 * ReadShuffleOption does nothing. With them it reads the records' names and lengths, checks the
 * slice asked against them, and puts the shape of the input and that of the shuffled output into
 * the resolved options.
 */
#include "cli/options/shuffle_options.h"

#include <cstdint>
#include <memory>

#include "cli/input/shuffle_input.h"
#include "cli/options/cli_options.h"
#include "engine/draw/klet_shuffle.h"
#include "engine/output/record_shape.h"
#include "fields/integer_text.h"

std::vector<TOptionError> CheckShuffleOptions(const TShuffleTexts& texts, TAskedOptions& options,
                                              const TOptionSpelling& spelling) {
    std::vector<TOptionError> errors;
    if (!texts.File) {
        // The first letter alone tells the names apart, so a name added to this list needs a first
        // letter of its own and a test to match.
        for (const char* name : {"k", "shuffles", "window"})
            if ((name[0] == 'k' && texts.K) || (name[0] == 's' && texts.Shuffles) || (name[0] == 'w' && texts.Window))
                errors.push_back({spelling(name) + ": only with --shuffle FILE"});
        return errors;
    }
    TShuffleSettings settings;
    settings.File = *texts.File;
    if (texts.File->empty())
        errors.push_back({"--shuffle: the file name is empty"});
    if (*texts.File == "-")
        errors.push_back({"--shuffle: FILE is read twice, once for its records' names and lengths and once for their "
                          "letters, and the standard input cannot be: name a file"});
    for (const std::string& other : texts.Others)
        errors.push_back({spelling(other) + ": cannot go with --shuffle, whose FILE gives the letters"});
    if (texts.K) {
        // Text that does not parse gives no value, so k is tested before *k is compared. A refused
        // value leaves the default in settings, and the checks go on so that the other errors are
        // reported together with this one.
        const auto k = ParseUnsignedText(*texts.K);
        if (k && *k >= 1 && *k <= kMaxShuffleK)
            settings.Rules.K = *k;
        else
            errors.push_back(
                {spelling("k") + ": '" + *texts.K + "' is not a word length 1.." + std::to_string(kMaxShuffleK)});
    }
    if (texts.Shuffles) {
        const auto shuffles = ParseUnsignedText(*texts.Shuffles);
        if (shuffles && *shuffles >= 1)
            settings.Shuffles = *shuffles;
        else
            errors.push_back({spelling("shuffles") + ": '" + *texts.Shuffles + "' is not a number 1..4294967295"});
    }
    if (texts.Window) {
        const auto window = ParseUnsignedText(*texts.Window);
        if (window && *window >= 1)
            settings.Rules.Window = *window;
        else
            errors.push_back(
                {spelling("window") + ": '" + *texts.Window + "' is not a number of letters 1..4294967295"});
    }
    // Stored even when there are errors: a set options.Shuffle does not mean that the checks
    // passed.
    options.Shuffle = settings;
    return errors;
}

std::vector<TOptionError> ReadShuffleOption(const TAskedOptions& options, TResolvedOptions& resolved) {
    if (!options.Shuffle)
        return {};
    const TShuffleSettings& settings = *options.Shuffle;
    std::shared_ptr<const TRecordShape> input;
    try {
        input = std::make_shared<const TRecordShape>(ReadShuffleRecords(settings.File));
    } catch (const EUnreadableShuffleInput& error) {
        return {{"--shuffle: " + error.Message()}};
    }
    const std::uint32_t records = input->Count();
    const std::uint32_t first = options.FirstRecord;
    // A FILE of no records passes when the first record asked is 1, where ApplyShape would refuse
    // it.
    if (first > records && (records != 0 || first != 1))
        return {{"--shuffle: --first-record " + std::to_string(first) + " is past the last record of " + settings.File +
                 ", " + std::to_string(records)}};
    if (!options.CountGiven) {
        // Counts FILE's records, not their shuffles. With 0 records and first 1, 0 - 1 wraps in 32
        // bits and the + 1 brings it back to 0.
        resolved.ShapedCount = records - first + 1;
    } else {
        // In 64 bits, as the sum can pass 4294967295. Of 10 records, first 8 with a count of 3
        // ends at 10 and passes; a count of 4 ends at 11 and is refused.
        const std::uint64_t last = std::uint64_t{first} + options.Count - 1;
        if (options.Count != 0 && last > records)
            return {{"--shuffle: records " + std::to_string(first) + " to " + std::to_string(last) +
                     " go past the last record of " + settings.File + ", " + std::to_string(records)}};
    }
    // Made for the whole of FILE, whatever the slice. 3000000 records with 2000 shuffles each
    // would be 6000000000 output records, past the 32-bit limit, and are refused.
    auto output = ShuffledShape(*input, settings.Shuffles);
    if (!output)
        return {{"--shuffle: " + std::to_string(settings.Shuffles) + " shuffles of each of " + std::to_string(records) +
                 " records are more than 4294967295 records"}};
    // Moved only here, since ShuffledShape reads *input above. The two shapes are set once no
    // refusal is left, while ShapedCount may be set before one.
    resolved.ShuffleInput = std::move(input);
    resolved.ShuffleShape = std::make_shared<const TRecordShape>(std::move(*output));
    return {};
}
