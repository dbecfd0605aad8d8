#include "cli/input/file_reading.h"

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

std::string ReadWholeFile(TFileSystem& system, const std::string& name) {
    TFileReader reader(system, name);
    std::string bytes;
    std::vector<char> buffer(std::size_t{1} << 16);
    while (const std::size_t read = reader.Read(buffer))
        bytes.append(buffer.data(), read);
    return bytes;
}

std::string ReadFailureText(const std::string& name, const EInOutError& failure) {
    return "read " + name + ": " + std::strerror(failure.SystemError);
}
