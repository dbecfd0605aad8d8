#pragma once

// A file system that takes the SHA-256 of every byte that reaches the file, in the order of the
// writes, and counts them: the hash of the output file's bytes without reading the file again.
// When a failed run cuts its file back, the bytes that stay are read back and hashed anew, so
// that the hash is always that of what the file holds. OpenSSL's libcrypto does the hashing.
// For use from one thread at a time, as the output file uses its file system.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/output/file_system.h"

class THashingFileSystem final : public TFileSystem {
public:
    explicit THashingFileSystem(TFileSystem& system);
    ~THashingFileSystem() override;

    int OpenForWriting(const std::string& name, int& handle) override;
    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override;
    int Truncate(int handle, std::uint64_t size) override;
    int Close(int handle) override;
    int ReadBack(int handle, std::uint64_t offset, std::span<char> into, std::size_t& read) override;
    int RemoveOpen(int handle, const std::string& name) override;

    // Told, after a cut, of every byte that the file then holds, in order: first those read back,
    // then those written after.
    using TKept = std::function<void(std::string_view)>;
    void AfterCutBack(TKept kept) { kept_ = std::move(kept); }

    // The hash of the bytes that the file holds, in lower-case hexadecimal; empty when they
    // could not be read back after a cut, or the file was removed.
    std::string HexDigest() const;
    std::uint64_t Bytes() const { return bytes_; }

private:
    struct TDigest;
    TFileSystem& system_;
    std::unique_ptr<TDigest> digest_;
    std::uint64_t bytes_ = 0;
    bool known_ = true;
    bool cut_ = false;
    TKept kept_;
};

// The SHA-256 of the bytes of the file `name` on `system`, in lower-case hexadecimal; throws
// EInOutError when the file cannot be read (file_reading.h).
std::string Sha256OfFile(TFileSystem& system, const std::string& name);
// The SHA-256 of `bytes`, in lower-case hexadecimal.
std::string Sha256OfText(std::string_view bytes);

// A file system that writes nowhere: every file opens, takes every byte and closes.
class TDiscardingFileSystem final : public TFileSystem {
public:
    int OpenForWriting(const std::string&, int& handle) override {
        handle = 0;
        return 0;
    }
    int Write(int, std::span<const std::string_view> pieces, std::size_t& written) override {
        written = 0;
        for (const std::string_view piece : pieces)
            written += piece.size();
        return 0;
    }
    int Truncate(int, std::uint64_t) override { return 0; }
    int Close(int) override { return 0; }
};
