#include "cli/app/run_check.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "cli/input/file_reading.h"
#include "cli/options/cli_options.h"
#include "cli/options/markov_options.h"
#include "cli/options/shape_options.h"
#include "cli/output/hashing_file_system.h"
#include "cli/provenance/recorded_coder.h"
#include "cli/provenance/run_report.h"
#include "cli/terminal/messages.h"
#include "engine/draw/markov_chain_text.h"
#include "engine/output/record_shape.h"
#include "engine/run/shape_text.h"
#include "fields/errors.h"

namespace {

using TJson = nlohmann::ordered_json;

// A report is some kilobytes; anything far larger is no report, and is not read into memory.
constexpr std::uint64_t kMostReportBytes = 16 * 1024 * 1024;
// What a message shows of a value taken from the report, which may hold anything.
constexpr std::size_t kMostEchoed = 72;
// And of a failed run's error, which names a file and what it holds.
constexpr std::size_t kMostEchoedError = 400;
// A shape's text is a line of a name and a length a record: far beyond the contigs of any
// assembly, and a bound on what a file named as the shape's can make the check hold.
constexpr std::uint64_t kMostShapeTextBytes = std::uint64_t{4} << 30;
// A run of more letters than this is announced before it is made again.
constexpr std::uint64_t kLargeRunLetters = 100000000;

// The fields that say how this machine made the run, or where it put the output, and not what
// the output is: they may differ between the run and the check.
constexpr std::string_view kNotCompared[] = {"program", "version", "arguments", "canonical_arguments", "draw_path",
                                             "threads", "output",  "index",     "wall_seconds"};

std::string Echo(const TJson& value, std::size_t most = kMostEchoed) {
    std::string text = value.dump(-1, ' ', false, TJson::error_handler_t::replace);
    if (text.size() > most)
        text = text.substr(0, most - 12) + "... (" + std::to_string(text.size()) + " characters)";
    return text;
}

std::string Echo(const std::string& text) {
    return Echo(TJson(text));
}

const char* KindName(const TJson& value) {
    if (value.is_number())
        return "a number";
    if (value.is_string())
        return "a text";
    if (value.is_boolean())
        return "true or false";
    if (value.is_object())
        return "an object";
    if (value.is_array())
        return "a list";
    return "null";
}

bool SameKind(const TJson& a, const TJson& b) {
    return (a.is_number() && b.is_number()) || a.type() == b.type();
}

// The report's field `name`, which must be of `kind`'s kind.
const TJson& Field(const TJson& report, const char* name, const TJson& kind) {
    const auto field = report.find(name);
    if (field == report.end())
        throw EError(std::string("it has no \"") + name + "\"");
    if (!SameKind(*field, kind))
        throw EError(std::string("its \"") + name + "\" is not " + KindName(kind));
    return *field;
}

std::vector<std::string> Texts(const TJson& report, const char* name) {
    const TJson& list = Field(report, name, TJson::array());
    std::vector<std::string> texts;
    for (const TJson& item : list) {
        if (!item.is_string())
            throw EError(std::string("its \"") + name + "\" holds " + KindName(item) + ", not only texts");
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

// The bytes of a regular file that the check reads, at most `most`; a failure names the file.
std::string ReadForCheck(TFileSystem& system, const std::string& name, std::uint64_t most) {
    try {
        return ReadWholeFile(system, name, most);
    } catch (const EInOutError& failure) {
        throw EError(ReadFailureText(name, failure));
    } catch (const EFileRefused& refused) {
        throw EError("read " + name + ": " + refused.Message());
    }
}

// Where the value recorded as `path` ("\"layout\"") differs from the one made again, a line
// each, naming the member of an object that differs ("\"layout\".\"quality\"") rather than the
// whole object. Members of an object may stand in any order; a report of an earlier version
// lacks the members that came after it, and only those it holds are compared.
void Differences(const std::string& path, const TJson& recorded, const TJson& remade, bool earlierVersion,
                 std::vector<std::string>& differences) {
    if (!recorded.is_object() || !remade.is_object()) {
        if (recorded != remade)
            differences.push_back(path + " is " + Echo(recorded) + " in the report, " + Echo(remade) +
                                  " in the run made again");
        return;
    }
    for (const auto& [name, value] : recorded.items()) {
        const std::string member = path + "." + Echo(name);
        const auto made = remade.find(name);
        if (made == remade.end())
            differences.push_back(member + " is in the report, and no member of the run made again");
        else
            Differences(member, value, *made, earlierVersion, differences);
    }
    if (earlierVersion)
        return;
    for (const auto& [name, value] : remade.items())
        if (!recorded.contains(name))
            differences.push_back(path + "." + Echo(name) + " is missing from the report, " + Echo(value) +
                                  " in the run made again");
}

bool IsSha256(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The places a reader may keep the output: under the name recorded, beside the report under
// that name, and beside the report under its base name.
std::vector<std::filesystem::path> OutputPlaces(const std::string& output, const std::string& reportName) {
    namespace fs = std::filesystem;
    const fs::path recorded(output);
    const fs::path folder = fs::path(reportName).parent_path();
    std::vector<fs::path> places;
    if (recorded.is_relative())
        places.push_back(folder / recorded);
    places.push_back(recorded);
    if (recorded.has_filename())
        places.push_back(folder / recorded.filename());
    std::vector<fs::path> distinct;
    for (const fs::path& place : places)
        if (std::find(distinct.begin(), distinct.end(), place.lexically_normal()) == distinct.end())
            distinct.push_back(place.lexically_normal());
    return distinct;
}

// The text of the chain or the shape (`what`) that a run drew from: in the report, or in the
// file beside the report that the report names, and in either case the text whose SHA-256 it
// records.
std::string RecordedText(TFileSystem& system, const TJson& recorded, const std::string& reportName,
                         const std::string& what, std::uint64_t most) {
    const std::string recordedSha = Field(recorded, "sha256", "").get<std::string>();
    std::string text;
    if (recorded.contains("text")) {
        text = Field(recorded, "text", "").get<std::string>();
    } else {
        const std::string file = Field(recorded, "file", "").get<std::string>();
        const std::filesystem::path place = std::filesystem::path(reportName).parent_path() / file;
        text = ReadForCheck(system, place.string(), most);
    }
    const std::string sha = Sha256OfText(text);
    if (sha != recordedSha)
        throw EError("its " + what + " has SHA-256 " + sha + ", not the one it records, " + Echo(recordedSha));
    return text;
}

// The chain of a run's records, or the chains of each of its records.
struct TRecordedChains {
    std::shared_ptr<const TMarkovChain> Chain;
    std::vector<std::shared_ptr<const TMarkovChain>> RecordChains;
};

TRecordedChains RecordedChain(TFileSystem& system, const TJson& report, const std::string& reportName) {
    const std::string text =
        RecordedText(system, Field(report, "markov", TJson::object()), reportName, "chain", kMostRecordChainsBytes);
    try {
        if (IsRecordChainsText(text))
            return {nullptr, RecordChainsFromText(text)};
        return {std::make_shared<const TMarkovChain>(ChainFromText(text)), {}};
    } catch (const EChainTextUnreadable& error) {
        throw EError("its chain is no chain's text: " + error.Message());
    }
}

// The records' names and lengths of a run of a shape, in its compact text.
std::shared_ptr<const TRecordShape> RecordedShape(TFileSystem& system, const TJson& report,
                                                  const std::string& reportName) {
    const std::string text =
        RecordedText(system, Field(report, "shape", TJson::object()), reportName, "shape", kMostShapeTextBytes);
    try {
        return std::make_shared<const TRecordShape>(ParseShapeText(text));
    } catch (const EShapeTextError& error) {
        throw EError("its shape is no shape's text: " + error.Message());
    }
}

// The arguments with the layout that the report records said outright: the defaults of the layout
// and of the case have changed since the first reports (the output's name picks the layout, and
// FASTA and FASTQ are in capitals), and a report stands for the bytes it was made with.
std::vector<std::string> WithRecordedLayout(std::vector<std::string> arguments, const TJson& report) {
    const auto layout = report.find("layout");
    if (layout == report.end() || !layout->is_object())
        return arguments;
    const auto has = [&arguments](std::string_view option) {
        return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
    };
    const auto lineEnd = layout->find("line_end");
    if (lineEnd != layout->end() && *lineEnd == "CR LF" && !has("--fasta") && !has("--fastq") && !has("--desktop"))
        arguments.push_back("--desktop");
    const auto upper = layout->find("upper");
    if (upper != layout->end() && upper->is_boolean() && !has("--upper") && !has("--lower"))
        arguments.push_back(upper->get<bool>() ? "--upper" : "--lower");
    return arguments;
}

// The arguments without `option` (--chain, --shape) and its file, which the check reads itself.
std::vector<std::string> WithoutFileOption(const std::vector<std::string>& arguments, const std::string& option) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == option && i + 1 < arguments.size())
            ++i;
        else if (!arguments[i].starts_with(option + "="))
            kept.push_back(arguments[i]);
    }
    return kept;
}

int CompareOutput(const std::string& reportName, const std::string& output, const std::string& sha, TFileSystem& system,
                  TCliMessages& messages);

// The SHA-256 of the regular file at `place`; nothing where no regular file stands there.
std::optional<std::string> Sha256OfRegularFile(TFileSystem& system, const std::string& place) {
    TFileStatus status;
    if (system.Status(place, status) != 0 || status.Kind != fkRegular)
        return std::nullopt;
    try {
        return Sha256OfFile(system, place);
    } catch (const EInOutError& failure) {
        throw EError(ReadFailureText(place, failure));
    }
}

// Where the file that a shuffle read stands now with the bytes of SHA-256 `sha`: under the name
// recorded or beside the report; nothing, and the reason told, when no file there holds them.
std::optional<std::string> FindShuffledFile(TFileSystem& system, const std::string& file, const std::string& sha,
                                            const std::string& reportName, TCliMessages& messages) {
    const std::vector<std::filesystem::path> places = OutputPlaces(file, reportName);
    std::vector<std::string> changed;
    for (const std::filesystem::path& place : places) {
        const std::optional<std::string> found = Sha256OfRegularFile(system, place.string());
        if (!found)
            continue;
        const std::string& fileSha = *found;
        if (fileSha == sha)
            return place.string();
        changed.push_back(place.string() + " has SHA-256 " + fileSha);
    }
    std::string looked;
    for (std::size_t i = 0; i < places.size(); ++i)
        looked.append(i == 0 ? "" : i + 1 == places.size() ? " nor " : ", ").append(Echo(places[i].string()));
    if (!changed.empty()) {
        std::string which;
        for (std::size_t i = 0; i < changed.size(); ++i)
            which.append(i == 0 ? "" : "; ").append(changed[i]);
        messages.Error(reportName + ": the run cannot be made again: the file it shuffled had SHA-256 " + sha +
                       ", and " + which + ": it changed, and the run is never made again from another file");
    } else {
        messages.Error(reportName + ": the run cannot be made again: the file it shuffled is not to be found: " +
                       (places.size() > 1 ? "neither " : "") + looked +
                       (places.size() > 1 ? " is a file" : " is no file"));
    }
    return std::nullopt;
}

// Refuses a file of --like or --shape in the arguments of an earlier version's report that is no
// regular file: the check is made from what the report names, and a FIFO there would keep it
// waiting for a writer forever. The standard input is the check's own, as it was the run's.
void RefuseRecordedStream(TFileSystem& system, const std::optional<std::string>& name, const char* option) {
    if (!name || *name == "-")
        return;
    TFileStatus status;
    if (system.Status(*name, status) == 0 && status.Kind != fkRegular && status.Kind != fkFolder)
        throw EError(std::string("the file of ") + option + " in the arguments recorded, " + Echo(*name) + ", is " +
                     FileKindText(status.Kind) + ", not a regular file");
}

// The options of the arguments recorded, read as the command line reads them; a refusal says
// which argument, and why.
TCliOptions RecordedOptions(const std::vector<std::string>& arguments, TFileSystem& system) {
    TCliParse parse = ParseCommandLine(arguments);
    if (parse.Action == acRun) {
        RefuseRecordedStream(system, parse.Options.LikeInput, "--like");
        RefuseRecordedStream(system, parse.Options.ShapeInput, "--shape");
        TResolution resolution = ResolveOptions(parse.Options, system);
        static_cast<TResolvedOptions&>(parse.Options) = std::move(resolution.Resolved);
        parse.Errors = std::move(resolution.Errors);
        if (!parse.Errors.empty())
            parse.Action = acUsageError;
    }
    switch (parse.Action) {
    case acRun:
        if (!parse.Options.Seed)
            throw EError("the arguments recorded are those of a run without a seed, which cannot be made again");
        return std::move(parse.Options);
    case acUsageError: {
        // The hint to see --help is for the one who typed the arguments.
        std::string why;
        for (const TOptionError& error : parse.Errors)
            if (!error.Line.starts_with("see '"))
                why.append(why.empty() ? "" : "; ").append(error.Line);
        throw EError("the arguments recorded are refused: " + why);
    }
    case acPrint:
    case acCheck:
        break;
    }
    throw EError("the arguments recorded are not those of a run");
}

int Check(const std::string& reportName, const TCliEnvironment& environment, TFileSystem& system,
          TCliMessages& messages) {
    const TJson report = ReadReport(system, reportName);
    const std::string version = Field(report, "version", "").get<std::string>();
    // Reports before the canonical arguments came from 1.1; they are made again from the
    // arguments as given, which may name a file that --like reads.
    const bool canonical = report.contains("canonical_arguments") || !version.starts_with("1.1.");
    std::vector<std::string> arguments =
        WithRecordedLayout(Texts(report, canonical ? "canonical_arguments" : "arguments"), report);
    // A run of a chain is made again from the chain the report holds, wherever the check runs.
    TRecordedChains chain;
    if (report.contains("markov")) {
        chain = RecordedChain(system, report, reportName);
        arguments = WithoutFileOption(arguments, "--chain");
    }
    // And a run of a shape from the shape it holds.
    std::shared_ptr<const TRecordShape> shape;
    if (report.contains("shape")) {
        shape = RecordedShape(system, report, reportName);
        arguments = WithoutFileOption(arguments, "--shape");
    }
    // A shuffle is made again from the file it shuffled, found where the output would be, and
    // only from a file of the same bytes.
    std::optional<std::string> shuffled;
    std::string shuffledSha;
    if (report.contains("shuffle")) {
        const TJson& shuffle = Field(report, "shuffle", TJson::object());
        shuffled = Field(shuffle, "file", "").get<std::string>();
        const std::string sha = Field(shuffle, "sha256", "").get<std::string>();
        if (shuffled->empty() || shuffled->size() > 4096)
            throw EError("its \"shuffle\" \"file\" is no file name: " + Echo(*shuffled));
        if (!IsSha256(sha))
            throw EError("its \"shuffle\" \"sha256\" is not 64 hexadecimal digits: " + Echo(sha));
        const auto found = FindShuffledFile(system, *shuffled, sha, reportName, messages);
        shuffledSha = sha;
        if (!found)
            return kExitNothingToCompare;
        arguments = WithoutFileOption(arguments, "--shuffle");
        arguments.insert(arguments.end(), {"--shuffle", *found});
    }
    const std::string recordedSha = Field(report, "sha256", "").get<std::string>();
    if (!IsSha256(recordedSha))
        throw EError("its \"sha256\" is not 64 hexadecimal digits: " + Echo(recordedSha));
    const std::string output = Field(report, "output", "").get<std::string>();
    if (output.empty() || output.size() > 4096)
        throw EError("its \"output\" is no file name: " + Echo(output));

    TCliOptions options = RecordedOptions(arguments, system);
    options.Chain = chain.Chain;
    options.RecordChains = chain.RecordChains;
    if (!options.RecordChains.empty() && (!shape || shape->Count() != options.RecordChains.size()))
        throw EError("its chains are those of " + std::to_string(options.RecordChains.size()) +
                     " records, not one for each record of its shape");
    if (shape) {
        options.Shape = shape;
        options.CountGiven = true;
        if (const auto errors = ApplyShape(options, options, "its shape"); !errors.empty())
            throw EError("the arguments recorded do not fit its shape: " + errors.front().Line);
    }
    // Progress on a terminal; the notes of the run were the run's.
    options.Quiet = !environment.ErrIsTerminal;
    options.CompositionNote.clear();
    options.Warnings.clear();
    options.Extras.Report.reset();
    options.Extras.Index = false;
    // Compressed output without --level was libdeflate's level 1 before the literal coder.
    options.Extras.Level = RecordedCoder(version, options.Extras.Level);
    // Written nowhere: a name that no cleanup would ever remove.
    options.Output = "/dev/null";
    if (options.Paired)
        options.Paired = "/dev/null";
    const std::uint64_t letters = shape ? shape->LettersBefore(options.FirstRecord + options.Records()) -
                                              shape->LettersBefore(options.FirstRecord)
                                        : std::uint64_t{options.Records()} * options.Length;
    if (letters > kLargeRunLetters)
        messages.Note(reportName + ": making the run again: " + std::to_string(options.Records()) + " records of " +
                      (shape ? std::string("its shape") : std::to_string(options.Length) + " letters") + ", " +
                      std::to_string(letters) + " letters in all");
    TDiscardingFileSystem nowhere;
    TRunFacts facts;
    facts.ShuffleSha256 = shuffledSha;
    if (MakeRun(options, arguments, environment, nowhere, &facts) != kExitCompleted)
        throw EError("the run could not be made again");
    facts.Options.Output = output;
    if (shuffled)
        facts.Options.Shuffle->File = *shuffled;
    // The second mates' file, whose bytes are compared too.
    std::string pairedOutput;
    if (facts.Mates) {
        const TJson& paired = Field(report, "paired", TJson::object());
        pairedOutput = Field(paired, "output", "").get<std::string>();
        if (pairedOutput.empty() || pairedOutput.size() > 4096)
            throw EError("its \"paired\" \"output\" is no file name: " + Echo(pairedOutput));
        facts.Mates->Output = pairedOutput;
    }
    if (report.contains("markov") && report["markov"].contains("file") && report["markov"]["file"].is_string())
        facts.ChainFile = report["markov"]["file"].get<std::string>();
    if (shape && report["shape"].contains("file") && report["shape"]["file"].is_string())
        facts.ShapeFile = report["shape"]["file"].get<std::string>();

    // Every value that the report records about the output is the run's made again.
    const TJson remade = ReportJson(facts);
    const bool earlier = version.starts_with("1.1.");
    std::vector<std::string> differences;
    for (const auto& [name, value] : remade.items()) {
        if (std::find(std::begin(kNotCompared), std::end(kNotCompared), name) != std::end(kNotCompared))
            continue;
        const auto recorded = report.find(name);
        if (recorded == report.end()) {
            if (version.starts_with("1.1."))
                continue; // a field that came after the report's version
            throw EError("it has no \"" + name + "\"");
        }
        if (!SameKind(*recorded, value))
            throw EError("its \"" + name + "\" is not " + KindName(value) + ": " + Echo(*recorded));
        Differences(Echo(name), *recorded, value, earlier, differences);
    }
    if (!differences.empty()) {
        // The differences of a failed run's report are those of what it left; the reader is told
        // that first, not left to find it among them.
        const auto completed = report.find("completed");
        if (completed != report.end() && completed->is_boolean() && !completed->get<bool>()) {
            const auto error = report.find("error");
            messages.Error(reportName + ": it is the report of a failed run" +
                           (error != report.end() && error->is_string() && !error->get<std::string>().empty()
                                ? ", which ended with " + Echo(*error, kMostEchoedError)
                                : std::string()) +
                           "; the run made again completes, and differs from what the failed run left:");
        }
        for (const std::string& difference : differences)
            messages.Error(reportName + ": " + difference);
        return kExitFailed;
    }

    if (output == "-") {
        messages.Error(reportName + ": the run made again agrees with the report, but its output went to the "
                                    "standard output: no file to compare");
        return kExitNothingToCompare;
    }
    const int status = CompareOutput(reportName, output, facts.Sha256, system, messages);
    if (status != kExitCompleted || !facts.Mates)
        return status;
    return CompareOutput(reportName, pairedOutput, facts.Mates->Sha256, system, messages);
}

// Whether the file that the report names `output`, found where a reader may keep it, holds the
// bytes of SHA-256 `sha` of the run made again.
int CompareOutput(const std::string& reportName, const std::string& output, const std::string& sha, TFileSystem& system,
                  TCliMessages& messages) {
    const std::vector<std::filesystem::path> places = OutputPlaces(output, reportName);
    for (const std::filesystem::path& place : places) {
        const std::optional<std::string> found = Sha256OfRegularFile(system, place.string());
        if (!found)
            continue;
        const std::string& fileSha = *found;
        if (fileSha != sha) {
            messages.Error(reportName + ": " + place.string() + " has SHA-256 " + fileSha +
                           ", not that of the run made again, " + sha);
            return kExitFailed;
        }
        messages.Note(reportName + ": the run made again agrees with the report, and " + place.string() +
                      " holds its bytes, SHA-256 " + sha);
        return kExitCompleted;
    }
    std::string looked;
    for (std::size_t i = 0; i < places.size(); ++i)
        looked.append(i == 0 ? "" : i + 1 == places.size() ? " nor " : ", ").append(Echo(places[i].string()));
    messages.Error(reportName +
                   ": the run made again agrees with the report, but there is no output file to compare: " +
                   (places.size() > 1 ? "neither " : "") + looked + (places.size() > 1 ? " is a file" : " is no file"));
    return kExitNothingToCompare;
}

} // namespace

nlohmann::ordered_json ReadReport(TFileSystem& system, const std::string& name) {
    TFileStatus status;
    if (system.Status(name, status) == 0 && status.Size > kMostReportBytes)
        throw EError("it is no report of quilem-cli, at " + std::to_string(status.Size) + " bytes");
    TJson report = TJson::parse(ReadForCheck(system, name, kMostReportBytes), nullptr, false);
    if (!report.is_object())
        throw EError("it is no report of quilem-cli: not a JSON object");
    return report;
}

int CheckReport(const std::string& reportName, const TCliEnvironment& environment, TFileSystem& system) {
    TCliMessages messages(environment.Err, false);
    try {
        return Check(reportName, environment, system, messages);
    } catch (const EError& error) {
        // The report's own faults are told as the report's; a file that cannot be read names itself.
        const std::string& text = error.Message();
        messages.Error(WithFullStop(text.starts_with("read ") ? text : reportName + ": " + text));
        return kExitFailed;
    } catch (const nlohmann::json::exception& error) {
        messages.Error(
            WithFullStop(reportName + ": it is no report of quilem-cli: " + Echo(std::string(error.what()))));
        return kExitFailed;
    }
}
