#include "cli/output/side_file.h"

#include <cerrno>
#include <cstring>
#include <span>
#include <utility>

#include "cli/output/interrupt_cleanup.h"
#include "cli/output/io_error_text.h"
#include "fields/errors.h"

TSideFile::TSideFile(TFileSystem& system, std::string name, int slot, TTarget target)
    : system_(system), name_(std::move(name)), place_(name_), slot_(slot), target_(target) {}

TSideFile::~TSideFile() {
    Discard();
}

void TSideFile::Fail(int error) {
    throw EError("write " + name_ + ": " + std::strerror(error));
}

void TSideFile::Create() {
    TFileStatus status;
    if (system_.Status(name_, status) == 0) {
        if (status.Kind == fkFolder)
            Fail(EISDIR);
        // A device or a FIFO keeps its place: only its bytes can be written.
        if (status.Kind != fkRegular && target_ == stReplacedOrWritten) {
            straight_ = true;
            return;
        }
    }
    // Watched from its creation on: an interrupt never finds it made and unknown.
    if (const int error = system_.ResolveLinks(name_, place_); error != 0)
        Fail(error);
    TInterruptHold hold;
    if (const int error = system_.CreateTemporary(place_, temporary_, handle_); error != 0) {
        handle_ = -1;
        Fail(error);
    }
    WatchSideFile(slot_, temporary_, name_);
}

void TSideFile::Write(std::string_view bytes) {
    if (straight_) {
        pending_.append(bytes);
        return;
    }
    if (handle_ < 0)
        Fail(EBADF);
    const std::string_view pieces[] = {bytes};
    std::size_t written = 0;
    if (const int error = system_.Write(handle_, pieces, written); error != 0)
        Fail(error);
}

void TSideFile::Commit() {
    if (straight_) {
        int handle = -1;
        if (const int error = system_.OpenForWriting(name_, handle); error != 0)
            Fail(error);
        const std::string_view pieces[] = {pending_};
        std::size_t written = 0;
        const int error = system_.Write(handle, pieces, written);
        const int closed = system_.Close(handle);
        if (error != 0 || closed != 0)
            Fail(error != 0 ? error : closed);
        return;
    }
    if (handle_ < 0)
        Fail(EBADF);
    const int closed = system_.Close(std::exchange(handle_, -1));
    if (closed != 0)
        Fail(closed);
    {
        // The held place is renamed over: the interrupt leaves that name alone from now on.
        TInterruptHold hold;
        if (held_ >= 0)
            ForgetSideFile(heldSlot_);
        if (const int error = system_.Rename(temporary_, place_); error != 0) {
            if (held_ >= 0 && heldIsOwn_)
                WatchSideFile(heldSlot_, place_, {});
            Fail(error);
        }
        ForgetSideFile(slot_);
    }
    temporary_.clear();
    if (held_ >= 0)
        system_.Close(std::exchange(held_, -1));
}

void TSideFile::Discard() {
    if (handle_ >= 0)
        system_.Close(std::exchange(handle_, -1));
    if (!temporary_.empty()) {
        system_.Remove(temporary_);
        ForgetSideFile(slot_);
        temporary_.clear();
    }
    if (held_ >= 0) {
        // Only while the name still leads to the file held.
        if (heldIsOwn_)
            system_.RemoveOpen(held_, place_);
        ForgetSideFile(heldSlot_);
        system_.Close(std::exchange(held_, -1));
    }
}

bool TSideFile::HoldPlace(int slot) {
    if (straight_)
        return false;
    TFileStatus status;
    const bool absent = system_.Status(place_, status) == ENOENT;
    TInterruptHold hold;
    int handle = -1;
    const int error = system_.OpenToHold(place_, handle);
    // A file that cannot be opened for writing (read-only, another user's) is one that no other
    // run can write either; the rename replaces it as before.
    if (error == ENOSYS || error == EACCES || error == EPERM)
        return false;
    if (error == EBUSY)
        throw EError(IoErrorLine(name_, IoErrorCodeFromErrno(error), error));
    if (error != 0)
        Fail(error);
    held_ = handle;
    heldSlot_ = slot;
    heldIsOwn_ = absent;
    // A file made to hold the place is the run's: an interrupt removes it.
    if (heldIsOwn_)
        WatchSideFile(heldSlot_, place_, {});
    return true;
}

void TSideFile::EmptyHeldPlace() {
    if (held_ < 0)
        return;
    TInterruptHold hold;
    if (!heldIsOwn_)
        system_.Truncate(held_, 0);
    heldIsOwn_ = true;
    WatchSideFile(heldSlot_, place_, {});
}

std::string ChainFileBeside(const std::string& reportName) {
    return reportName + ".chain";
}

std::string ShapeFileBeside(const std::string& reportName) {
    return reportName + ".shape";
}
