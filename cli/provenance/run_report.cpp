#include "cli/provenance/run_report.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/output/hashing_file_system.h"
#include "cli/output/side_file.h"
#include "engine/draw/markov_chain_text.h"
#include "engine/run/shape_text.h"
#include "engine/stage/bgzf_writer.h"
#include "fields/errors.h"

namespace {

// The percents of a, c, g and t that each record was made from.
std::array<std::uint32_t, 4> PercentsOf(const TComposition& composition) {
    return {composition.a, composition.c, composition.g, composition.t};
}

// The coder that made the blocks: "literal" (no level) or "libdeflate" at its level.
nlohmann::ordered_json CompressionJson(const TOutputChoices& choices) {
    const bool literal = choices.Level == TBgzfWriter::kLiteralCoder;
    return {{"format", "BGZF"},
            {"level", literal ? nlohmann::ordered_json() : nlohmann::ordered_json(choices.Level)},
            {"end_of_file_block", choices.EndOfFileBlock},
            {"coder", literal ? "literal" : "libdeflate"}};
}

} // namespace

std::vector<std::string> CanonicalArguments(const TCliOptions& options, std::uint32_t seed) {
    std::vector<std::string> arguments;
    const char* const names[4] = {"-a", "-c", "-g", "-t"};
    const std::array<std::uint32_t, 4> percents = PercentsOf(options.Composition);
    // A shuffle's letters are its FILE's: no composition, no length, and -n with --first-record
    // count FILE's records.
    if (const auto& shuffle = options.Shuffle) {
        arguments.insert(arguments.end(), {"--shuffle", shuffle->File, "-k", std::to_string(shuffle->Rules.K),
                                           "--shuffles", std::to_string(shuffle->Shuffles)});
        if (shuffle->Rules.Window != 0)
            arguments.insert(arguments.end(), {"--window", std::to_string(shuffle->Rules.Window)});
    }
    for (std::size_t i = 0; i < 4 && !options.Shuffle; ++i)
        arguments.insert(arguments.end(), {names[i], std::to_string(percents[i])});
    // A shape gives each record its length; -n with --first-record is then a slice of it.
    if (!options.Shape && !options.Shuffle)
        arguments.insert(arguments.end(), {"-l", std::to_string(options.Length)});
    arguments.insert(arguments.end(), {"-n", std::to_string(options.Records()), "-s", std::to_string(seed),
                                       "--first-record", std::to_string(options.FirstRecord)});
    if (options.Rna)
        arguments.push_back("--rna");
    const TRecordLayout& layout = options.Layout;
    // --fasta and --fastq are the ways to LF line ends without empty lines; the width follows.
    if (layout.Fastq)
        arguments.insert(arguments.end(), {"--fastq", "--quality=" + std::string(1, layout.Quality)});
    else if (layout.LfLineEnds)
        arguments.push_back("--fasta");
    arguments.insert(arguments.end(), {"-w", std::to_string(layout.Width)});
    // The case is said in every layout, as its default depends on the layout.
    arguments.push_back(layout.Upper ? "--upper" : "--lower");
    if (!layout.Prefix.empty())
        arguments.push_back("--prefix=" + layout.Prefix);
    if (options.Paired)
        arguments.push_back("--paired=" + *options.Paired);
    // The second mates' file is compressed by its name, which --paired gives; the level and the
    // end-of-file block are those of both files.
    if (options.Extras.Bgzf)
        arguments.push_back("--compress");
    if (options.Extras.Bgzf || options.Extras.PairedBgzf) {
        // The literal coder is the one that no --level names.
        if (options.Extras.Level != TBgzfWriter::kLiteralCoder)
            arguments.insert(arguments.end(), {"--level", std::to_string(options.Extras.Level)});
        if (!options.Extras.EndOfFileBlock)
            arguments.push_back("--no-eof-block");
    }
    return arguments;
}

nlohmann::ordered_json ReportJson(const TRunFacts& facts) {
    using json = nlohmann::ordered_json;
    const TCliOptions& options = facts.Options;
    const TRunDescription& run = facts.Run;
    // The layout's own options; a mate's suffix is --paired's.
    const TRecordLayout& layout = run.Layout;
    const char* const names[4] = {"a", "c", "g", options.Rna ? "u" : "t"};

    json composition = json::object();
    const std::array<std::uint32_t, 4> percents = PercentsOf(options.Composition);
    const auto lettersJson = [&](const std::array<std::uint64_t, 4>& counts) {
        json letters = json::object();
        std::uint64_t total = 0;
        for (const std::uint64_t count : counts)
            total += count;
        for (std::size_t i = 0; i < 4; ++i)
            letters[names[i]] = {
                {"count", counts[i]},
                {"share", total == 0 ? 0.0 : static_cast<double>(counts[i]) / static_cast<double>(total)},
                {"asked", static_cast<double>(percents[i]) / 100},
            };
        return letters;
    };
    for (std::size_t i = 0; i < 4; ++i)
        composition[names[i]] = percents[i];
    const json letters = lettersJson(facts.Letters);
    json layoutJson = {
        {"line_end", layout.LfLineEnds ? "LF" : "CR LF"},
        {"blank_line", layout.BlankLine},
        {"width", layout.Width},
        {"upper", layout.Upper},
        {"prefix", layout.Prefix},
    };
    // Only FASTQ says so, so that the reports of the other layouts stay as they were.
    if (layout.Fastq) {
        layoutJson["format"] = "FASTQ";
        layoutJson["quality"] = std::string(1, layout.Quality);
    }
    std::vector<std::string> canonical = CanonicalArguments(options, facts.Seed);
    if ((options.Chain || !options.RecordChains.empty()) && !facts.ChainFile.empty())
        canonical.insert(canonical.end(), {"--chain", facts.ChainFile});
    if (options.Shape && !facts.ShapeFile.empty())
        canonical.insert(canonical.end(), {"--shape", facts.ShapeFile});
    json report = {
        {"program", "quilem-cli"},
        {"version", QUILEM_VERSION},
        {"arguments", facts.Arguments},
        {"canonical_arguments", canonical},
        {"draw_path", facts.DrawPath},
        {"seed", facts.Seed},
        {"composition", composition},
        {"rna", options.Rna},
        // A shuffle's records and the shape's are counted in the records of the file that gives
        // them, as -n and --first-record count them.
        {"length",
         options.Shape || options.Shuffle ? nlohmann::ordered_json() : nlohmann::ordered_json(options.Length)},
        {"count", options.Records()},
        {"threads", run.Threads},
        {"layout", layoutJson},
        {"output", options.Output},
        {"compression", options.Extras.Bgzf ? CompressionJson(options.Extras) : json{{"format", "none"}}},
        {"index", options.Extras.Index},
        {"records",
         {{"first", options.FirstRecord},
          {"last", facts.Records == 0 ? 0 : options.FirstRecord + facts.Records - 1},
          {"count", facts.Records}}},
        {"bytes_written", facts.BytesWritten},
        {"uncompressed_bytes", facts.UncompressedBytes},
        {"sha256", facts.Sha256},
        {"letters", letters},
        {"wall_seconds", facts.WallSeconds},
        {"completed", facts.Completed},
        {"exit_status", facts.ExitStatus},
    };
    if (options.Chain || !options.RecordChains.empty()) {
        // The chain's text, its hash and where it is kept; the letters followed it, not the
        // composition, which is the file's all the same. The chains of records are one text.
        const bool perRecord = !options.Chain;
        const std::string text = perRecord ? RecordChainsText(options.RecordChains) : ChainText(*options.Chain);
        json markov = {{"order", (perRecord ? options.RecordChains.front() : options.Chain)->Order()}};
        if (perRecord)
            markov["per_record"] = true;
        markov["sha256"] = Sha256OfText(text);
        if (text.size() <= kMostInlineChainBytes || facts.ChainFile.empty())
            markov["text"] = text;
        if (!facts.ChainFile.empty())
            markov["file"] = facts.ChainFile;
        report["markov"] = markov;
    }
    if (options.Shape) {
        // The records' names and lengths, in the report or in the file beside it, and their
        // hash, which names the shape.
        const TRecordShape& shape = *options.Shape;
        const std::string text = ShapeText(shape);
        json shapeJson = {{"records", shape.Count()}, {"sha256", Sha256OfText(text)}};
        if (facts.ShapeFile.empty())
            shapeJson["text"] = text;
        else
            shapeJson["file"] = facts.ShapeFile;
        report["shape"] = shapeJson;
    }
    if (const auto& shuffle = options.Shuffle) {
        // The file shuffled, by its name and its bytes' hash, which --check holds a file to.
        report["shuffle"] = {
            {"file", shuffle->File},
            {"sha256", facts.ShuffleSha256},
            {"records", options.ShuffleInput ? options.ShuffleInput->Count() : 0},
            {"k", shuffle->Rules.K},
            {"shuffles", shuffle->Shuffles},
            {"window", shuffle->Rules.Window},
        };
    }
    if (facts.Mates) {
        // The first mates are the output's records, named K/1; these are their mates, K/2.
        const TMateFacts& mates = *facts.Mates;
        report["paired"] = {
            {"output", mates.Output},
            {"records", mates.Records},
            {"bytes_written", mates.BytesWritten},
            {"uncompressed_bytes", mates.UncompressedBytes},
            {"sha256", mates.Sha256},
            {"letters", lettersJson(mates.Letters)},
        };
    }
    if (!facts.Error.empty())
        report["error"] = facts.Error;
    return report;
}

void WriteReport(TSideFile& file, const nlohmann::ordered_json& report) {
    file.Write(report.dump(2) + "\n");
    file.Commit();
}

void WriteReport(std::ostream& err, const nlohmann::ordered_json& report) {
    err << report.dump(2) << "\n" << std::flush;
    if (!err)
        throw EError("write the report to the standard error: the stream cannot be written");
}
