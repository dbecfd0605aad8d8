#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "cli/output/interrupt_cleanup.h"
#include "cli/output/stdout_file_system.h"

TCliFileSystem::TCliFileSystem(TFileSystem& system, int standardOutput)
    : system_(system), standardOutput_(standardOutput) {}

TCliFileSystem::~TCliFileSystem() {
    if (held_ >= 0)
        system_.Close(held_);
}

// A name such as /dev/stdout or /proc/self/fd/1, or that of the file the shell redirected the
// standard output to: opening it anew would empty what `>>` appends to.
bool TCliFileSystem::NamesStandardOutput(const std::string& name) const {
    if (name == kStandardOutputName)
        return true;
    struct stat named {};
    struct stat out {};
    return ::stat(name.c_str(), &named) == 0 && ::fstat(standardOutput_, &out) == 0 && named.st_dev == out.st_dev &&
           named.st_ino == out.st_ino;
}

int TCliFileSystem::OpenForWriting(const std::string& name, int& handle) {
    if (!NamesStandardOutput(name)) {
        // An interrupt while the open waits (a FIFO without a reader) ends the program there;
        // one between creating the file and watching it removes the new file. A regular file is
        // emptied by the open, which never waits: the signals wait until it is watched and what
        // described its bytes is gone, so that an interrupt never leaves it emptied and in place
        // beside an earlier run's index.
        TFileStatus status;
        const int known = system_.Status(name, status);
        std::optional<TInterruptHold> hold;
        if (known == ENOENT || (known == 0 && status.Kind == fkRegular))
            hold.emplace();
        WatchOpening(name);
        // A run that opens its output again (to empty it first) would be refused by its own
        // lock: the copy goes, and the new open takes the lock again.
        if (held_ >= 0)
            system_.Close(std::exchange(held_, -1));
        const int error = system_.OpenForWriting(name, handle);
        if (error == 0) {
            WatchOutputFile(name, handle, shownName_);
            // Only a regular file has a lock to keep: a copy of a FIFO's handle would keep its
            // reader from the end of the bytes until the run ends.
            TFileStatus opened;
            if (system_.StatusOf(handle, opened) != 0 || opened.Kind != fkRegular ||
                system_.Duplicate(handle, held_) != 0)
                held_ = -1;
            RemoveStale();
        } else {
            ForgetOutputFile();
        }
        return error;
    }
    // A duplicate, so that the output file's Close releases it and not the standard output.
    const int fd = ::fcntl(standardOutput_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    handle = fd;
    standardOutputHandle_ = fd;
    // A file keeps what it held before the run: the run's bytes start where it ended (`>>`) or
    // where the shell left its offset.
    standardOutputStart_ = 0;
    struct stat out {};
    if (::fstat(fd, &out) == 0 && S_ISREG(out.st_mode)) {
        const off_t offset = (::fcntl(fd, F_GETFL) & O_APPEND) != 0 ? out.st_size : ::lseek(fd, 0, SEEK_CUR);
        standardOutputStart_ = offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
    }
    RemoveStale();
    return 0;
}

// A name that cannot be removed is left to the rename that puts the run's own file in its place
// at the end, which then says why.
void TCliFileSystem::RemoveStale() {
    for (const std::string& name : removeWhenOpened_)
        system_.Remove(name);
    removeWhenOpened_.clear();
    if (whenOpened_)
        std::exchange(whenOpened_, {})();
}

// A standard output that another program made non-blocking says EAGAIN when its reader is
// slower than the run: the rest waits until it takes bytes again.
int TCliFileSystem::Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) {
    std::vector<std::string_view> rest(pieces.begin(), pieces.end());
    written = 0;
    for (;;) {
        std::size_t done = 0;
        const int error = system_.Write(handle, rest, done);
        written += done;
        if (error == EPIPE)
            readerGone_ = true;
        if (error != EAGAIN)
            return error;
        while (!rest.empty() && done >= rest.front().size()) {
            done -= rest.front().size();
            rest.erase(rest.begin());
        }
        if (!rest.empty())
            rest.front().remove_prefix(done);
        pollfd ready{handle, POLLOUT, 0};
        while (::poll(&ready, 1, -1) < 0)
            if (errno != EINTR)
                return errno;
    }
}

// The standard output is cut back only to the run's own bytes: what it held before the run is
// not the run's to remove.
int TCliFileSystem::Truncate(int handle, std::uint64_t size) {
    if (handle == standardOutputHandle_)
        size += standardOutputStart_;
    return system_.Truncate(handle, size);
}

int TCliFileSystem::Close(int handle) {
    if (std::erase(reading_, handle) != 0)
        return system_.Close(handle);
    if (handle == standardOutputHandle_)
        standardOutputHandle_ = -1;
    ForgetOutputFile();
    return system_.Close(handle);
}

int TCliFileSystem::OpenForReading(const std::string& name, int& handle) {
    const int error = system_.OpenForReading(name, handle);
    if (error == 0)
        reading_.push_back(handle);
    return error;
}

int TCliFileSystem::Status(const std::string& name, TFileStatus& status) {
    if (name == kStandardOutputName)
        return system_.StatusOf(standardOutput_, status);
    return system_.Status(name, status);
}

int TCliFileSystem::StatusOf(int handle, TFileStatus& status) {
    return system_.StatusOf(handle, status);
}

int TCliFileSystem::CreateTemporary(const std::string& beside, std::string& name, int& handle) {
    return system_.CreateTemporary(beside, name, handle);
}

int TCliFileSystem::Rename(const std::string& from, const std::string& to) {
    return system_.Rename(from, to);
}

int TCliFileSystem::Remove(const std::string& name) {
    return system_.Remove(name);
}

// The standard output is the shell's, never removed.
int TCliFileSystem::RemoveOpen(int handle, const std::string& name) {
    if (name == kStandardOutputName)
        return EINVAL;
    const int error = system_.RemoveOpen(handle, name);
    if (error == 0)
        ForgetOutputFile();
    return error;
}
