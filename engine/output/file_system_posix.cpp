#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/output/file_system.h"

namespace {

TFileStatus StatusFrom(const struct stat& info) {
    TFileStatus status;
    status.Kind = S_ISREG(info.st_mode)                            ? fkRegular
                  : S_ISDIR(info.st_mode)                          ? fkFolder
                  : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? fkDevice
                                                                   : fkOther;
    status.Device = static_cast<std::uint64_t>(info.st_dev);
    status.Inode = static_cast<std::uint64_t>(info.st_ino);
    status.Size = status.Kind == fkRegular ? static_cast<std::uint64_t>(info.st_size) : 0;
    return status;
}

int LockForWriting(int handle) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(handle, F_OFD_SETLK, &lock) < 0 ? errno : 0;
}

class TSystemFileSystem final : public TFileSystem {
public:
    explicit TSystemFileSystem(TLockCall lock = LockForWriting) : lock_(lock) {}

    int OpenForWriting(const std::string& name, int& handle) override {
        int fd = -1;
        if (const int error = OpenLocked(name, fd); error != 0)
            return error;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            // A file that is already empty (a new one, mostly) is left alone: on ext4, emptying
            // a file by truncation makes its close start the write-back of everything written
            // since (the guard for programs that rewrite a file in place), which costs the
            // writer about a tenth of a large run.
            const bool empty = info.st_size == 0;
            if (!empty && ::ftruncate(fd, 0) < 0) {
                const int error = errno;
                ::close(fd);
                return error;
            }
        }
        handle = fd;
        return 0;
    }

    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override {
        std::vector<iovec> vectors;
        vectors.reserve(pieces.size());
        for (std::string_view piece : pieces)
            if (!piece.empty())
                vectors.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
        written = 0;
        std::size_t first = 0;
        while (first < vectors.size()) {
            const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - first, IOV_MAX));
            const ssize_t n = ::writev(handle, vectors.data() + first, count);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += static_cast<std::size_t>(n);
            // Skip what went out; a short write goes on with the rest.
            auto left = static_cast<std::size_t>(n);
            while (first < vectors.size() && left >= vectors[first].iov_len)
                left -= vectors[first++].iov_len;
            if (left > 0) {
                vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + left;
                vectors[first].iov_len -= left;
            }
        }
        return 0;
    }

    int Truncate(int handle, std::uint64_t size) override {
        while (::ftruncate(handle, static_cast<off_t>(size)) < 0)
            if (errno != EINTR)
                return errno;
        // The offset stays where the writes left it: a write after the cut would leave a hole.
        if (::lseek(handle, static_cast<off_t>(size), SEEK_SET) < 0)
            return errno;
        return 0;
    }

    // The file is open for writing only; the system opens the same file again for reading.
    int ReadBack(int handle, std::uint64_t offset, std::span<char> into, std::size_t& read) override {
        read = 0;
        const std::string path = "/proc/self/fd/" + std::to_string(handle);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        ssize_t n = 0;
        while ((n = ::pread(fd, into.data(), into.size(), static_cast<off_t>(offset))) < 0 && errno == EINTR) {
        }
        const int error = n < 0 ? errno : 0;
        ::close(fd);
        if (n > 0)
            read = static_cast<std::size_t>(n);
        return error;
    }

    // Without waiting for a FIFO's writer, so that its reader can refuse it; a regular file is
    // read as it is without the flag.
    int OpenForReading(const std::string& name, int& handle) override {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return errno;
        handle = fd;
        return 0;
    }

    int Read(int handle, std::span<char> into, std::size_t& read) override {
        read = 0;
        ssize_t n = 0;
        while ((n = ::read(handle, into.data(), into.size())) < 0)
            if (errno != EINTR)
                return errno;
        read = static_cast<std::size_t>(n);
        return 0;
    }

    int RemoveOpen(int handle, const std::string& name) override {
        struct stat opened {};
        struct stat named {};
        if (::fstat(handle, &opened) < 0 || ::stat(name.c_str(), &named) < 0)
            return errno;
        if (!S_ISREG(opened.st_mode))
            return EINVAL;
        if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
            return EEXIST;
        return ::unlink(name.c_str()) < 0 ? errno : 0;
    }

    int Duplicate(int handle, int& copy) override {
        const int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return errno;
        copy = fd;
        return 0;
    }

    // A write of no byte reaches the device's driver, which writev of no vector does not.
    int WriteNothing(int handle) override { return ::write(handle, "", 0) < 0 ? errno : 0; }

    int OpenToHold(const std::string& name, int& handle) override { return OpenLocked(name, handle); }

    int Close(int handle) override {
        // Linux releases the descriptor even when close reports EINTR.
        if (::close(handle) < 0 && errno != EINTR)
            return errno;
        return 0;
    }

    int Status(const std::string& name, TFileStatus& status) override {
        struct stat info {};
        if (::stat(name.c_str(), &info) < 0)
            return errno;
        status = StatusFrom(info);
        return 0;
    }

    int StatusOf(int handle, TFileStatus& status) override {
        struct stat info {};
        if (::fstat(handle, &info) < 0)
            return errno;
        status = StatusFrom(info);
        return 0;
    }

    // ".NAME.PID-N.tmp" beside NAME: hidden, and never another process's. Created with the mode
    // that a file the program opens gets, so that the file renamed into place has it too.
    int CreateTemporary(const std::string& beside, std::string& name, int& handle) override {
        const std::size_t slash = beside.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : beside.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? beside : beside.substr(slash + 1);
        const std::string stem = folder + "." + base + "." + std::to_string(::getpid()) + "-";
        for (unsigned attempt = 0;; ++attempt) {
            std::string candidate = stem + std::to_string(attempt) + ".tmp";
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                name = std::move(candidate);
                handle = fd;
                return 0;
            }
            if (errno != EEXIST || attempt >= 100)
                return errno;
        }
    }

    int ResolveLinks(const std::string& name, std::string& resolved) override {
        resolved = name;
        struct stat info {};
        if (::lstat(name.c_str(), &info) < 0 || !S_ISLNK(info.st_mode))
            return 0;
        // A link that leads nowhere is replaced as it stands.
        std::unique_ptr<char, decltype(&std::free)> target(::realpath(name.c_str(), nullptr), &std::free);
        if (target)
            resolved = target.get();
        return 0;
    }

    int Rename(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str()) < 0 ? errno : 0;
    }

    int Remove(const std::string& name) override { return ::unlink(name.c_str()) < 0 ? errno : 0; }

private:
    // Opens `name` for writing, creating it, and locks a regular file against other writers.
    // Devices (a terminal, /dev/null) are shared by nature: only regular files are locked. The
    // lock comes before a file is emptied, so that a refused writer leaves the other writer's
    // file as it was. Open-file-description locks belong to this open file, so a second open in
    // the same process is refused like another program.
    int OpenLocked(const std::string& name, int& handle) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno;
        struct stat info {};
        // Some network and FUSE mounts keep no locks (ENOLCK, EOPNOTSUPP): the file is written
        // there without one rather than not at all.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            if (const int refused = lock_(fd); refused != 0 && refused != ENOLCK && refused != EOPNOTSUPP) {
                const int error = (refused == EACCES || refused == EAGAIN) ? EBUSY : refused;
                ::close(fd);
                return error;
            }
        }
        handle = fd;
        return 0;
    }

    TLockCall lock_;
};

} // namespace

TFileSystem& SystemFileSystem() {
    static TSystemFileSystem fileSystem;
    return fileSystem;
}

std::unique_ptr<TFileSystem> MakeSystemFileSystem(TLockCall lock) {
    return std::make_unique<TSystemFileSystem>(lock);
}

std::int32_t IoErrorCodeFromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return 5;
    case EBUSY:
        return 32;
    case ENOSPC:
    case EDQUOT:
        return 112;
    default:
        return 1000 + error;
    }
}
