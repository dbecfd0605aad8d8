/*
 * Turns the facts of a run into a JSON object and writes it as indented text. ReportJson takes
 * what was asked from the options and what came out from the counts in TRunFacts, and touches no
 * file; WriteReport does the output. An ordered_json keeps its keys in the order given here, so
 * reports are laid out alike. CheckReport reads "arguments", "sha256", "output", "completed" and
 * "version" back, so a change to these keys or their types must be made there too.
 */
#include "cli/run_report.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/bgzf_writer.h"
#include "fields/errors.h"
#include "fields/integer_text.h"

namespace {

// A percentage as used: the field's value, which the rules keep in 0..100.
std::int64_t PercentOf(const std::string& text) {
    // Text that gives no integer counts as 0 percent.
    const auto value = ParseIntegerText(text);
    return value ? *value : 0;
}

// The coder that made the blocks: "literal" (no level) or "libdeflate" at its level.
nlohmann::ordered_json CompressionJson(const TOutputChoices& choices) {
    // The literal coder has no level: the default-made JSON value is null, so the "level" key
    // stays in the report with null.
    const bool literal = choices.Level == TBgzfWriter::kLiteralCoder;
    return {{"format", "BGZF"},
            {"level", literal ? nlohmann::ordered_json() : nlohmann::ordered_json(choices.Level)},
            {"end_of_file_block", choices.EndOfFileBlock},
            {"coder", literal ? "literal" : "libdeflate"}};
}

} // namespace

nlohmann::ordered_json ReportJson(const TRunFacts& facts) {
    using json = nlohmann::ordered_json;
    const TCliOptions& options = facts.Options;
    const TRecordLayout& layout = options.Layout;
    // The fourth key follows the run's alphabet, in "composition" and in "letters" alike.
    const char* const names[4] = {"a", "c", "g", options.Rna ? "u" : "t"};

    json composition = json::object();
    json letters = json::object();
    std::uint64_t total = 0;
    for (const std::uint64_t count : facts.Letters)
        total += count;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int64_t percent = PercentOf(facts.Composition[i]);
        composition[names[i]] = percent;
        // Both "share" and "asked" are fractions of 1. Counts of 30, 20, 20 and 30 total 100, so
        // "a" has a share of 0.3, beside an asked 0.3 for 30 percent. With no letters made the
        // share is 0 rather than a division by zero.
        letters[names[i]] = {
            {"count", facts.Letters[i]},
            {"share", total == 0 ? 0.0 : static_cast<double>(facts.Letters[i]) / static_cast<double>(total)},
            {"asked", static_cast<double>(percent) / 100},
        };
    }
    const std::uint32_t length = static_cast<std::uint32_t>(IntegerTextOrDefault(options.Fields[pfLength], 0));
    // The last record is inclusive and comes from the options, so a failed run still shows the
    // range asked: first 5 and count 10 give 14. The sum is made in 64 bits so that a high first
    // record does not wrap. A count or length of 0 gives 0.
    json report = {
        {"program", "quilem-cli"},
        {"version", QUILEM_VERSION},
        {"arguments", facts.Arguments},
        {"draw_path", facts.DrawPath},
        {"seed", facts.Seed},
        {"composition", composition},
        {"rna", options.Rna},
        {"length", length},
        {"count", options.Count},
        {"threads", facts.Threads},
        {"layout",
         {
             {"line_end", layout.LfLineEnds ? "LF" : "CR LF"},
             {"blank_line", layout.BlankLine},
             {"width", layout.Width},
             {"upper", layout.Upper},
             {"prefix", layout.Prefix},
         }},
        {"output", options.Output},
        {"compression", options.Extras.Bgzf ? CompressionJson(options.Extras) : json{{"format", "none"}}},
        {"index", options.Extras.Index},
        {"records",
         {{"first", options.FirstRecord},
          {"last", options.Count == 0 || length == 0 ? 0 : std::uint64_t{options.FirstRecord} + options.Count - 1}}},
        {"bytes_written", facts.BytesWritten},
        {"uncompressed_bytes", facts.UncompressedBytes},
        {"sha256", facts.Sha256},
        {"letters", letters},
        {"wall_seconds", facts.WallSeconds},
        {"completed", facts.Completed},
        {"exit_status", facts.ExitStatus},
    };
    // The key is left out, not written empty, when there is no message.
    if (!facts.Error.empty())
        report["error"] = facts.Error;
    return report;
}

void WriteReport(const std::string& target, const nlohmann::ordered_json& report, std::ostream& err) {
    // Made whole before the target is opened, since opening truncates it: if dump throws, an
    // earlier file is still intact.
    const std::string text = report.dump(2) + "\n";
    if (target == "-") {
        err << text << std::flush;
        return;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (out)
        out << text;
    // Closing flushes the buffer, and a full disk may show only then; the destructor would hide
    // that failure. Each step runs only while the stream is good, so the one test below covers
    // opening, writing and closing.
    if (out)
        out.close();
    if (!out)
        throw EError("write " + target + ": " + std::strerror(errno));
}
