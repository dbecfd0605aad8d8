/*
 * Decides how the output files are compressed and what is written beside them, from the options
 * and the names of the files. ApplyOutputOptions first refuses names that promise a compression
 * not written here, then settles which files are BGZF, and only then checks the options that make
 * sense for compressed output alone. Errors are gathered and returned together, while the choices
 * are filled in as far as the values allow, so they are to be used only when no error comes back.
 */
#include "cli/options/output_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "engine/stage/bgzf_writer.h"
#include "fields/integer_text.h"

namespace {

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    // The name must be longer than the suffix, so a file called just ".gz" does not match; this
    // also keeps the iterator arithmetic inside the name.
    return name.size() > suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          // tolower is undefined for negative values other than EOF, which a plain
                          // char of a non-ASCII name can have, hence the casts.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kOtherCompressions{{
    {".bz2", "bzip2"},
    {".xz", "xz"},
    {".lzma", "lzma"},
    {".zst", "zstd"},
    {".zstd", "zstd"},
    {".lz4", "lz4"},
    {".zip", "zip"},
    {".Z", "compress"},
}};

} // namespace

bool NamesBgzf(std::string_view name) {
    return EndsWithNoCase(name, ".gz") || EndsWithNoCase(name, ".bgz");
}

std::optional<std::string_view> RefusedCompression(std::string_view name) {
    // No suffix in the table is the ending of another, so the order of the entries does not change
    // the answer: "a.zstd" does not end in ".zst".
    for (const auto& [suffix, compression] : kOtherCompressions) {
        // .Z is compress's; .z was pack's and gzip's, and is no suffix worth refusing.
        const bool matches = suffix == ".Z" ? name.size() > 2 && name.ends_with(suffix) : EndsWithNoCase(name, suffix);
        if (matches)
            return compression;
    }
    return std::nullopt;
}

std::vector<TOptionError> ApplyOutputOptions(const TOutputOptionTexts& texts, std::string_view output,
                                             const std::optional<std::string>& paired, TOutputChoices& choices,
                                             const TOptionSpelling& spelling) {
    std::vector<TOptionError> errors;
    const auto refuseOtherCompression = [&](std::string_view option, std::string_view name) {
        if (const auto compression = RefusedCompression(name)) {
            // Built by appending: GCC 12 warns wrongly about "'" + a string here.
            std::string message(1, '\'');
            message.append(name).append("' names ").append(*compression);
            message += " compression, which is not written; name the file .gz or .bgz for BGZF (gzip), or leave the "
                       "suffix out for plain text";
            errors.push_back({spelling(option) + ": " + message});
        }
    };
    refuseOtherCompression("output", output);
    if (paired)
        refuseOtherCompression("paired", *paired);
    choices.Bgzf = texts.Compress || NamesBgzf(output);
    // Takes no account of --compress, so "-o a.fq --compress" with a second file b.fq gives one
    // compressed file and one plain one.
    choices.PairedBgzf = paired && NamesBgzf(*paired);
    // The level and the end-of-file block are those of whichever file is compressed.
    const bool anyBgzf = choices.Bgzf || choices.PairedBgzf;
    if (texts.Level) {
        const auto level = ParseUnsignedText(*texts.Level);
        // A value out of range is told before the lack of a compressed file, so one --level gives
        // one error at most. Without --level, choices.Level keeps the value its struct starts
        // with.
        if (!level || *level > TBgzfWriter::kMostLevel)
            errors.push_back({spelling("level") + ": '" + *texts.Level + "' is not a number 0.." +
                              std::to_string(TBgzfWriter::kMostLevel)});
        else if (!anyBgzf)
            errors.push_back({spelling("level") +
                              ": only compressed output has a level: name the file .gz or .bgz, or add "
                              "--compress"});
        else
            choices.Level = static_cast<int>(*level);
    }
    if (texts.NoEndOfFileBlock && !anyBgzf)
        errors.push_back({spelling("no-eof-block") +
                          ": only compressed output has an end-of-file block: name the file .gz or "
                          ".bgz, or add --compress"});
    choices.EndOfFileBlock = !texts.NoEndOfFileBlock;
    // Compares with "-" exactly, the name that stands for the standard output.
    if (texts.Index && output == "-")
        errors.push_back(
            {spelling("index") + ": the standard output has no name to write the index beside: name a file with -o"});
    choices.Index = texts.Index;
    choices.Report = texts.Report;
    return errors;
}
