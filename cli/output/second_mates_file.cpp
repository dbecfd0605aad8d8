/*
 * Readies the second mates' name by its kind: a regular file or a free name gets a temporary file
 * and a held name, a device only a trial write.
 */
#include "cli/output/second_mates_file.h"

#include <cerrno>
#include <cstring>

#include "cli/output/interrupt_cleanup.h"
#include "fields/errors.h"

namespace {

// The interrupt handler's slot of the second mates' file.
constexpr int kMatesSlot = 5;

void RefuseUnwritableDevice(TFileSystem& system, const std::string& name) {
    int handle = -1;
    int error = system.OpenForWriting(name, handle);
    if (error == 0) {
        error = system.WriteNothing(handle);
        // The handle is closed whether or not the trial failed, and the trial's error is the one
        // reported.
        system.Close(handle);
    }
    if (error != 0)
        throw EError("write " + name + ": " + std::strerror(error));
}

} // namespace

bool PrepareSecondMatesFile(TFileSystem& system, const std::string& name, std::optional<TSideFile>& mates) {
    TFileStatus status;
    const int error = system.Status(name, status);
    if (error == ENOENT || (error == 0 && (status.Kind == fkRegular || status.Kind == fkFolder))) {
        mates.emplace(system, name, kMatesSlot);
        mates->Create();
        return mates->HoldPlace(kHeldMatesSlot);
    }
    if (error == 0 && status.Kind == fkDevice)
        RefuseUnwritableDevice(system, name);
    // A FIFO ends here untouched, with `mates` left empty.
    return false;
}
