#include "cli/input/file_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void Fail(int error) {
    throw EInOutError(IoErrorCodeFromErrno(error), error);
}

} // namespace

TFileReader::TFileReader(TFileSystem& system, const std::string& name) : system_(system) {
    if (const int error = system_.OpenForReading(name, handle_); error != 0) {
        handle_ = -1;
        Fail(error);
    }
    // The kind of the file opened, not of the name looked at before: nothing can be put in its
    // place between the two. A file system that cannot tell is read as it is.
    TFileStatus status;
    int error = system_.StatusOf(handle_, status);
    // A folder says so as its read would, in the system's words.
    if (error == 0 && status.Kind == fkFolder)
        error = EISDIR;
    if (error == 0 && status.Kind != fkRegular) {
        system_.Close(handle_);
        throw ENotRegularFile(std::string(FileKindText(status.Kind)) + ", not a regular file");
    }
    if (error != 0 && error != ENOSYS) {
        system_.Close(handle_);
        Fail(error);
    }
}

// Nothing was written: a failed release loses nothing.
TFileReader::~TFileReader() {
    system_.Close(handle_);
}

std::size_t TFileReader::Read(std::span<char> into) {
    std::size_t read = 0;
    if (const int error = system_.Read(handle_, into, read); error != 0)
        Fail(error);
    return read;
}

std::string ReadWholeFile(TFileSystem& system, const std::string& name, std::uint64_t most) {
    TFileReader reader(system, name);
    std::string bytes;
    std::vector<char> buffer(std::size_t{1} << 16);
    // One byte past `most` is enough to know that the file holds more.
    for (;;) {
        const std::uint64_t room = most - std::min<std::uint64_t>(bytes.size(), most) + 1;
        const std::size_t read = reader.Read(
            std::span(buffer).first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), room))));
        if (read == 0)
            return bytes;
        if (bytes.size() + read > most)
            throw EFileTooLarge("more than " + std::to_string(most) + " bytes");
        bytes.append(buffer.data(), read);
    }
}

std::string ReadFailureText(const std::string& name, const EInOutError& failure) {
    return "read " + name + ": " + std::strerror(failure.SystemError);
}

const char* FileKindText(TFileKind kind) {
    switch (kind) {
    case fkRegular:
        return "a regular file";
    case fkFolder:
        return "a folder";
    case fkDevice:
        return "a device";
    case fkOther:
        break;
    }
    return "a FIFO or a socket";
}
