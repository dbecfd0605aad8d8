#pragma once

// The files that quilem-cli reads whole (a report, a chain's text, an output hashed again), read
// through the file system seam (engine/output/file_system.h), so that a test can make any read
// fail. A failure is an EInOutError that carries the system's error beside its code. The files
// of --like and --shape are htslib's to read.

#include <cstddef>
#include <span>
#include <string>

#include "engine/output/file_system.h"
#include "fields/errors.h"

// A file open for reading from its start, released with its owner. For one thread.
class TFileReader {
public:
    // Throws EInOutError when `name` cannot be opened.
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

// The bytes of the file `name`; throws EInOutError when it cannot be opened or read.
std::string ReadWholeFile(TFileSystem& system, const std::string& name);

// The line that names a file that could not be read: "read NAME: " and the system's words.
std::string ReadFailureText(const std::string& name, const EInOutError& failure);
