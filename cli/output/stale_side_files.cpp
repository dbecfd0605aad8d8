/*
 * Two lists are built the same way: names are first derived from the run's options by suffix
 * alone, then those that the file system does not show as regular files, or that the run reads,
 * are dropped. Nothing is removed here; the caller gets the names.
 */
#include "cli/output/stale_side_files.h"

#include <optional>

#include "cli/output/side_file.h"

namespace {

// Whether the file of `status` is one that the run reads.
bool IsAnInput(const TCliOptions& options, TFileSystem& system, const TFileStatus& status) {
    for (const std::optional<std::string>* input : {&options.LikeInput, &options.ShapeInput, &options.ChainFile}) {
        // Device and inode are compared, not names, so an input given by another path or through a
        // link still matches. An input whose status fails matches nothing.
        TFileStatus read;
        if (*input && system.Status(**input, read) == 0 && read.Device == status.Device && read.Inode == status.Inode)
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> StaleReportFiles(const TCliOptions& options, TFileSystem& system, bool chainBeside,
                                          bool shapeBeside) {
    std::vector<std::string> names;
    const std::optional<std::string>& report = options.Extras.Report;
    TFileStatus status;
    // A report that does not exist yet passes, since a chain or shape may have outlasted its
    // report.
    if (!report || *report == TCliFileSystem::kStandardOutputName ||
        (system.Status(*report, status) == 0 && status.Kind != fkRegular))
        return names;
    if (!chainBeside)
        names.push_back(ChainFileBeside(*report));
    if (!shapeBeside)
        names.push_back(ShapeFileBeside(*report));
    std::erase_if(names, [&](const std::string& name) {
        return system.Status(name, status) != 0 || status.Kind != fkRegular || IsAnInput(options, system, status);
    });
    return names;
}

std::vector<std::string> StaleIndexFiles(const TCliOptions& options, TCliFileSystem& system) {
    std::vector<std::string> names;
    const auto beside = [&](const std::string& file, bool bgzf) {
        TFileStatus status;
        if (system.NamesStandardOutput(file) || (system.Status(file, status) == 0 && status.Kind != fkRegular))
            return;
        if (!options.Extras.Index)
            names.push_back(file + ".fai");
        // With an index on an uncompressed out.fa, only out.fa.gzi is listed; with a compressed
        // one, neither name is.
        if (!options.Extras.Index || !bgzf)
            names.push_back(file + ".gzi");
    };
    beside(options.Output, options.Extras.Bgzf);
    if (options.Paired)
        beside(*options.Paired, options.Extras.PairedBgzf);
    std::erase_if(names, [&](const std::string& name) {
        TFileStatus status;
        return system.Status(name, status) != 0 || status.Kind != fkRegular || IsAnInput(options, system, status);
    });
    return names;
}
