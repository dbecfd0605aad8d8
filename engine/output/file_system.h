#pragma once

// The few file system calls that the output file and the files beside it make, and those of the
// files the command line reads, behind one seam so that a test can make any of them fail. Calls
// return the system's error number, 0 on success.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// What a name leads to.
enum TFileKind { fkRegular, fkFolder, fkDevice, fkOther }; // fkOther: a FIFO or a socket

// A file's identity, kind and size; two names lead to one file when device and inode agree.
struct TFileStatus {
    TFileKind Kind = fkRegular;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0; // of a regular file; 0 for any other kind
};

class TFileSystem {
public:
    virtual ~TFileSystem() = default;

    // Creates the file, or empties it when it exists, for writing only. While it is open other
    // writers that honour the same lock are refused (EBUSY); readers never are. Where the file
    // system keeps no locks, the file is written without one.
    virtual int OpenForWriting(const std::string& name, int& handle) = 0;
    // Writes the pieces in order; `written` tells how many bytes reached the file.
    virtual int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) = 0;
    // Cuts the file back to `size` bytes; later writes go on from there.
    virtual int Truncate(int handle, std::uint64_t size) = 0;
    // Reads up to into.size() bytes of the open file from `offset` (`read` says how many; 0 at
    // its end), for what a failed run left there. A file system that cannot read its files back
    // says ENOTSUP.
    virtual int ReadBack(int /*handle*/, std::uint64_t /*offset*/, std::span<char> /*into*/, std::size_t& read) {
        read = 0;
        return ENOTSUP;
    }
    // Removes the file `name` while it leads to the open regular file `handle`, for a file
    // that a failed run could not leave holding whole records; EEXIST when the name leads to
    // another file now, EINVAL when the file is no regular one. The handle stays open.
    virtual int RemoveOpen(int /*handle*/, const std::string& /*name*/) { return ENOTSUP; }
    // Releases the file (and its lock), whether it was opened for writing or for reading.
    virtual int Close(int handle) = 0;
    // A second handle of the open file `handle` that shares its lock, which then lasts until both
    // are closed: the files that a run puts beside its output stay covered by the output's lock
    // after the output itself is closed. A file system that keeps no locks says ENOSYS.
    virtual int Duplicate(int /*handle*/, int& /*copy*/) { return ENOSYS; }
    // Writes no byte to the open file, for a device that refuses every write (/dev/full) to say so
    // before a run writes anything anywhere; 0 where nothing can tell.
    virtual int WriteNothing(int /*handle*/) { return 0; }
    // Opens `name` for writing, creating a file when there is none, and locks it as OpenForWriting
    // does, but leaves its bytes: the name of a file that a run renames into place later is held
    // against other writers from the run's start. ENOSYS where nothing is held.
    virtual int OpenToHold(const std::string& /*name*/, int& /*handle*/) { return ENOSYS; }

    // The calls of the files that are read whole (a report, a chain's text, an output hashed
    // again). A file system that reads no file says ENOSYS.

    // Opens the file for reading only, at once even when it is a FIFO without a writer.
    virtual int OpenForReading(const std::string& /*name*/, int& /*handle*/) { return ENOSYS; }
    // Reads up to into.size() bytes from where the last read of `handle` ended; `read` says how
    // many, 0 at the file's end.
    virtual int Read(int /*handle*/, std::span<char> /*into*/, std::size_t& read) {
        read = 0;
        return ENOSYS;
    }

    // The calls of the files written beside the output (an index, a report), which are made under
    // a temporary name and renamed into place. A file system that holds only an output file
    // leaves them as they are here: each says ENOSYS.

    // What `name` leads to, through symbolic links; ENOENT when nothing.
    virtual int Status(const std::string& /*name*/, TFileStatus& /*status*/) { return ENOSYS; }
    // What the open file `handle` is.
    virtual int StatusOf(int /*handle*/, TFileStatus& /*status*/) { return ENOSYS; }
    // Creates a new, empty file for writing in the folder of `beside`, under a name made from it
    // that no file had: `name` takes it.
    virtual int CreateTemporary(const std::string& /*beside*/, std::string& /*name*/, int& /*handle*/) {
        return ENOSYS;
    }
    // The name of the file that `name` leads to when `name` is a symbolic link, so that a file
    // renamed into place replaces that file and not the link; otherwise `name` itself.
    virtual int ResolveLinks(const std::string& name, std::string& resolved) {
        resolved = name;
        return 0;
    }
    // Gives the file `from` the name `to`, in one step, in place of any file of that name.
    virtual int Rename(const std::string& /*from*/, const std::string& /*to*/) { return ENOSYS; }
    // Removes the name `name`; ENOENT when there is none.
    virtual int Remove(const std::string& /*name*/) { return ENOSYS; }
};

// The real file system of this machine.
TFileSystem& SystemFileSystem();

// The call that locks an open regular file against other writers: 0, or the error number.
using TLockCall = int (*)(int handle);
// The real file system with another lock call, so that a test can have the lock refused as a
// file system without locks refuses it.
std::unique_ptr<TFileSystem> MakeSystemFileSystem(TLockCall lock);

// The output file's code for a system error number: 3 for a path that does not lead to a
// folder, 4 for too many open files, 5 for refused access, 32 for a file that another writer
// holds (EBUSY), 112 for a full disk or quota; any other error number n keeps a code of its
// own, 1000 + n (1011 for an output that would block, 1027 for the file-size limit).
std::int32_t IoErrorCodeFromErrno(int error);
