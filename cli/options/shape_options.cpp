/*
 * Handles --shape in two passes. CheckShapeOptions looks at the command line alone, gathers the
 * conflicts and records the file's name and whether a count was given. ReadShapeOption then works
 * from what was recorded: it reads the file into the resolved options and hands over to
 * ApplyShape, which checks that the records asked lie inside the shape.
 */
#include "cli/options/shape_options.h"

#include <cstdint>
#include <memory>

#include "cli/input/shape_file.h"
#include "cli/options/cli_options.h"
#include "engine/output/record_shape.h"

std::vector<TOptionError> CheckShapeOptions(const TShapeTexts& texts, TAskedOptions& options,
                                            const TOptionSpelling& spelling) {
    std::vector<TOptionError> errors;
    options.ShapeInput = texts.Shape;
    // Set before the return below, so that it holds without --shape too: ReadShuffleOption reads
    // it as well.
    options.CountGiven = texts.Count;
    if (!texts.Shape)
        return errors;
    if (texts.Shape->empty())
        errors.push_back({"--shape: the file name is empty"});
    // Both would read "-" as the standard input, whose bytes come once: the second reader would
    // find it used up, and closed.
    if (*texts.Shape == "-" && options.LikeInput == "-")
        errors.push_back({"--shape: -: the standard input can be read once, and --like - reads it too; give one of "
                          "them a file"});
    if (texts.Length)
        errors.push_back({spelling("length") + ": cannot go with --shape, whose FILE gives each record its length"});
    if (texts.Count && !texts.FirstRecord)
        errors.push_back({spelling("count") + ": cannot go with --shape, whose FILE gives the records, but for the "
                                              "records of a slice, with --first-record"});
    return errors;
}

// Needs resolved.Shape to be set already. Records count from 1, so a shape of no records refuses
// even the first one.
std::vector<TOptionError> ApplyShape(const TAskedOptions& options, TResolvedOptions& resolved,
                                     const std::string& file) {
    const std::uint32_t records = resolved.Shape->Count();
    const std::uint32_t first = options.FirstRecord;
    if (first > records)
        return {{"--shape: --first-record " + std::to_string(first) + " is past the last record of " + file + ", " +
                 std::to_string(records)}};
    if (!options.CountGiven) {
        // Both ends are included: from record 4 of 10, 10 - 4 + 1 = 7 records.
        resolved.ShapedCount = records - first + 1;
        return {};
    }
    // In 64 bits, since the sum can pass 32: first 4294967295 with a count of 2 ends at
    // 4294967296, which would wrap to 0. A count of 0 asks for no record, so its end is not
    // compared.
    const std::uint64_t last = std::uint64_t{first} + options.Count - 1;
    if (options.Count != 0 && last > records)
        return {{"--shape: records " + std::to_string(first) + " to " + std::to_string(last) +
                 " go past the last record of " + file + ", " + std::to_string(records)}};
    return {};
}

std::vector<TOptionError> ReadShapeOption(const TAskedOptions& options, TResolvedOptions& resolved) {
    if (!options.ShapeInput)
        return {};
    try {
        resolved.Shape = std::make_shared<const TRecordShape>(ReadShapeFile(*options.ShapeInput));
    } catch (const EUnreadableShape& error) {
        return {{"--shape: " + error.Message()}};
    }
    return ApplyShape(options, resolved, *options.ShapeInput);
}
