/*
 * Hands file operations on to another file system, but opens the standard output's name as a
 * duplicate of its descriptor and remembers when a write finds the pipe's reader gone. Opening
 * gives an errno value on failure and 0 on success.
 */
#include "cli/stdout_file_system.h"

#include <cerrno>
#include <fcntl.h>

TCliFileSystem::TCliFileSystem(TFileSystem& system, int standardOutput)
    : system_(system), standardOutput_(standardOutput) {}

int TCliFileSystem::OpenForWriting(const std::string& name, int& handle) {
    if (name != kStandardOutputName)
        return system_.OpenForWriting(name, handle);
    // A duplicate, so that the output file's Close releases it and not the standard output.
    const int fd = ::fcntl(standardOutput_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    handle = fd;
    return 0;
}

int TCliFileSystem::Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) {
    const int error = system_.Write(handle, pieces, written);
    // The flag stays set whatever later writes return, and the caller still gets the error.
    if (error == EPIPE)
        readerGone_ = true;
    return error;
}

int TCliFileSystem::Truncate(int handle, std::uint64_t size) {
    return system_.Truncate(handle, size);
}

int TCliFileSystem::Close(int handle) {
    return system_.Close(handle);
}
