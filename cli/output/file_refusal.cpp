#include "cli/output/file_refusal.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "cli/output/side_file.h"
#include "engine/output/record_shape.h"

namespace {

// What a name is for the comparison: a file's device and inode, or a folder's and the last part
// of a name that leads to nothing yet, or the name itself when not even its folder is there.
struct TIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::string Part;
    bool operator==(const TIdentity&) const = default;
};

std::optional<TIdentity> IdentityOf(TFileSystem& system, const std::string& name) {
    TFileStatus status;
    const int error = system.Status(name, status);
    if (error == 0) {
        if (status.Kind == fkDevice || status.Kind == fkFolder)
            return std::nullopt;
        return TIdentity{status.Device, status.Inode, {}};
    }
    if (error != ENOENT)
        return std::nullopt;
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string part = slash == std::string::npos ? name : name.substr(slash + 1);
    if (system.Status(folder, status) == 0 && status.Kind == fkFolder)
        return TIdentity{status.Device, status.Inode, part};
    return TIdentity{0, 0, std::filesystem::path(name).lexically_normal().string()};
}

struct TRole {
    const char* What;
    std::string Name;
    bool Read = false;   // a file the run reads: two of them may be one
    bool Output = false; // the output, which may be the standard output
};

} // namespace

std::optional<std::string> FileRefusal(const TCliOptions& options, TFileSystem& system) {
    if (options.Extras.Index) {
        TFileStatus status;
        if (system.Status(options.Output, status) == 0 && status.Kind != fkRegular)
            return "--index: " + options.Output +
                   " is not a regular file, and only the bytes of a regular file can be indexed: name one with -o";
        if (options.Paired && system.Status(*options.Paired, status) == 0 && status.Kind != fkRegular)
            return "--index: " + *options.Paired +
                   " is not a regular file, and only the bytes of a regular file can be indexed: name one with "
                   "--paired";
    }
    // The files that a run writes come first: the message names the one that would be written.
    std::vector<TRole> roles;
    if (options.Extras.Report && *options.Extras.Report != "-") {
        roles.push_back({"the report", *options.Extras.Report});
        if (options.Chain || !options.RecordChains.empty())
            roles.push_back({"the report's chain file", ChainFileBeside(*options.Extras.Report)});
        // Only a large shape goes beside the report, but the name is the report's all the same.
        if (options.Shape && options.Shape->Named())
            roles.push_back({"the report's shape file", ShapeFileBeside(*options.Extras.Report)});
    }
    if (options.Extras.Index) {
        roles.push_back({"the index", options.Output + ".fai"});
        if (options.Extras.Bgzf)
            roles.push_back({"the .gzi index", options.Output + ".gzi"});
        if (options.Paired) {
            roles.push_back({"the second mates' index", *options.Paired + ".fai"});
            if (options.Extras.PairedBgzf)
                roles.push_back({"the second mates' .gzi index", *options.Paired + ".gzi"});
        }
    }
    if (options.Paired)
        roles.push_back({"the second mates' file", *options.Paired});
    roles.push_back({"the output", options.Output, false, true});
    if (options.LikeInput && *options.LikeInput != "-")
        roles.push_back({"the --like input", *options.LikeInput, true});
    if (options.ShapeInput && *options.ShapeInput != "-")
        roles.push_back({"the --shape input", *options.ShapeInput, true});
    if (options.Shuffle)
        roles.push_back({"the --shuffle input", options.Shuffle->File, true});
    if (options.ChainFile)
        roles.push_back({"the --chain input", *options.ChainFile, true});

    std::vector<std::optional<TIdentity>> identities;
    for (const TRole& role : roles)
        identities.push_back(IdentityOf(system, role.Name));
    for (std::size_t i = 0; i < roles.size(); ++i)
        for (std::size_t j = i + 1; j < roles.size(); ++j)
            if (identities[i] && identities[j] && *identities[i] == *identities[j] && !(roles[i].Read && roles[j].Read))
                return roles[i].Name + ": " + roles[i].What + " and " + roles[j].What + " are the same file";
    // A file beside the output is put in place by a rename, which would take the place of the
    // file that the shell opened for the standard output or error (`>> log`): the output alone
    // is written into that stream as it stands.
    const std::pair<int, const char*> streams[] = {{1, "the standard output"}, {2, "the standard error"}};
    for (const auto& [handle, what] : streams) {
        TFileStatus status;
        if (system.StatusOf(handle, status) != 0 || status.Kind != fkRegular)
            continue;
        const TIdentity stream{status.Device, status.Inode, {}};
        for (std::size_t i = 0; i < roles.size(); ++i)
            if (!roles[i].Read && !roles[i].Output && identities[i] == stream)
                return roles[i].Name + ": " + roles[i].What + " and " + what + " are the same file";
    }
    return std::nullopt;
}
