#pragma once

// The files that quilem-cli reads whole (a report, a chain's text, a shape's text, an output
// hashed again), read through the file system seam (engine/output/file_system.h), so that a test
// can make any read fail. A failure is an EInOutError that carries the system's error beside its
// code. Each of them is a file that a run wrote and a reader kept, so it must be a regular file:
// a FIFO would wait for a writer forever and a device such as /dev/zero never ends, whatever a
// link that leads to them is called. The files of --like and --shape are htslib's to read, and
// may be a stream.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/output/file_system.h"
#include "fields/errors.h"

// A file refused for what it is rather than for a failed call. The message says why, without
// the file's name.
class EFileRefused : public EError {
public:
    using EError::EError;
};

// No regular file: "a device, not a regular file".
class ENotRegularFile : public EFileRefused {
public:
    using EFileRefused::EFileRefused;
};

// More bytes than its reader takes: "more than N bytes".
class EFileTooLarge : public EFileRefused {
public:
    using EFileRefused::EFileRefused;
};

// A file open for reading from its start, released with its owner. For one thread.
class TFileReader {
public:
    // Throws EInOutError when `name` cannot be opened, and ENotRegularFile when it leads to no
    // regular file; it is opened without waiting for the writer of a FIFO.
    TFileReader(TFileSystem& system, const std::string& name);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // The next bytes, into the start of `into`: how many, 0 at the file's end. Throws EInOutError.
    std::size_t Read(std::span<char> into);

private:
    TFileSystem& system_;
    int handle_ = -1;
};

// The bytes of the regular file `name`, at most `most` of them: a file that holds more, whatever
// its size said when it was opened (it may grow while it is read), is refused as soon as a byte
// past `most` is read, and never held whole. Throws EInOutError when it cannot be opened or
// read, ENotRegularFile or EFileTooLarge.
std::string ReadWholeFile(TFileSystem& system, const std::string& name, std::uint64_t most);

// The line that names a file that could not be read: "read NAME: " and the system's words.
std::string ReadFailureText(const std::string& name, const EInOutError& failure);

// What a kind of file is called in a refusal: "a folder", "a device", "a FIFO or a socket".
const char* FileKindText(TFileKind kind);
