/*
 * Makes a recorded run again and compares SHA-256 values. The arguments in the report go through
 * the ordinary command line parser, then the options that concern reports, indexes, notes and the
 * output name are overridden before MakeRun. MakeRun fills TRunFacts, and its Sha256 is what both
 * the recorded hash and the output file, if found, are held against. A failure thrown as EError on
 * the way ends as one message and kExitFailed.
 */
#include "cli/run_check.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "cli/hashing_file_system.h"
#include "cli/messages.h"
#include "cli/recorded_coder.h"
#include "fields/errors.h"

namespace {

struct TRecordedRun {
    std::vector<std::string> Arguments;
    std::string Sha256;
    std::string Output;
    bool Completed = false;
    std::string Version;
};

TRecordedRun ReadReport(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw EError("read " + name + ": " + std::strerror(errno));
    // A syntax error, a missing key and a value of the wrong type all throw types derived from
    // nlohmann::json::exception, so one handler turns them into an EError that names the report.
    try {
        const nlohmann::json report = nlohmann::json::parse(in);
        TRecordedRun run;
        run.Arguments = report.at("arguments").get<std::vector<std::string>>();
        run.Sha256 = report.at("sha256").get<std::string>();
        run.Output = report.at("output").get<std::string>();
        run.Completed = report.at("completed").get<bool>();
        // Optional, unlike the fields above: a report without the key gives an empty version
        // instead of an error.
        run.Version = report.value("version", "");
        return run;
    } catch (const nlohmann::json::exception& error) {
        throw EError(name + " is no report of quilem-cli: " + error.what());
    }
}

// The output file as the report names it: from the current folder, or else beside the report.
std::optional<std::string> ExistingOutput(const std::string& output, const std::string& reportName) {
    namespace fs = std::filesystem;
    if (output == "-")
        return std::nullopt;
    // With an error_code the test returns false instead of throwing, so a file that cannot be
    // examined counts as absent.
    std::error_code error;
    if (fs::is_regular_file(output, error))
        return output;
    // For the report runs/a.json and the output out.txt this is runs/out.txt. An absolute output
    // is not tried again, as joining it to the folder would only give the same path.
    const fs::path beside = fs::path(reportName).parent_path() / output;
    if (fs::path(output).is_relative() && fs::is_regular_file(beside, error))
        return beside.string();
    return std::nullopt;
}

} // namespace

int CheckReport(const std::string& reportName, const TCliEnvironment& environment) {
    TCliMessages messages(environment.Err, false);
    try {
        const TRecordedRun recorded = ReadReport(reportName);
        TCliParse parse = ParseCommandLine(recorded.Arguments);
        // A run without a seed takes one from the clock and the entropy source, so its bytes could
        // not be expected to match.
        if (parse.Action != acRun || !parse.Options.Seed)
            throw EError(reportName + ": the arguments recorded are not those of a run with a seed");
        TCliOptions& options = parse.Options;
        options.Quiet = true;
        options.Extras.Report.reset();
        options.Extras.Index = false;
        // The compressed bytes, and so their hash, depend on the coder; the recorded version takes
        // part in choosing it.
        options.Extras.Level = RecordedCoder(recorded.Version, options.Extras.Level);
        // Written nowhere: a name that no cleanup would ever remove.
        options.Output = "/dev/null";
        TDiscardingFileSystem nowhere;
        TRunFacts facts;
        TCliEnvironment quiet = environment;
        quiet.ErrIsTerminal = false;
        if (MakeRun(options, recorded.Arguments, quiet, nowhere, &facts) != kExitCompleted)
            throw EError(reportName + ": the run could not be made again");
        std::string verdict;
        bool same = facts.Sha256 == recorded.Sha256;
        if (!same)
            verdict = "the run made again has SHA-256 " + facts.Sha256 + ", the report records " + recorded.Sha256 +
                      (recorded.Completed ? "" : " of a run that did not complete");
        // The file is compared with the new run, not with the recorded hash, so the verdict can
        // tell a wrong record from a changed file. If only the record differs, it says that the
        // file holds the new bytes, and the check still fails. With no file found, the recorded
        // hash alone decides.
        if (const auto file = ExistingOutput(recorded.Output, reportName)) {
            const std::string fileSha = Sha256OfFile(*file);
            if (fileSha != facts.Sha256) {
                same = false;
                verdict += (verdict.empty() ? "" : "; ") + *file + " has SHA-256 " + fileSha +
                           ", not that of the run made again";
            } else {
                verdict += (verdict.empty() ? "" : "; ") + *file + " holds the bytes of the run made again";
            }
        }
        if (!same) {
            messages.Error(reportName + ": " + verdict);
            return kExitFailed;
        }
        messages.Note(reportName + ": the run made again has the recorded SHA-256 " + facts.Sha256 +
                      (verdict.empty() ? "" : "; " + verdict));
        return kExitCompleted;
    } catch (const EError& error) {
        messages.Error(WithFullStop(error.Message()));
        return kExitFailed;
    }
}
