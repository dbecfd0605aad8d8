/*
 * Passes file operations on to another file system while keeping the SHA-256 of what the written
 * file holds. OpenForWriting starts a digest, Write adds the bytes that were accepted, and
 * Truncate starts over from what is left in the file. HexDigest gives the hash at that point, or
 * an empty string once known_ is false. The digest follows one file at a time, the last one
 * opened, whatever handle is passed. Two free functions hash a whole file or a text with the same
 * TSha256.
 */
#include "cli/output/hashing_file_system.h"

#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "cli/input/file_reading.h"
#include "cli/output/crypto_calls.h"
#include "fields/errors.h"

namespace {

std::string HexOf(const unsigned char* bytes, unsigned int size) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 175 gives 10 and 15, so "af".
        hex += kHex[bytes[i] >> 4];
        hex += kHex[bytes[i] & 15];
    }
    return hex;
}

// A SHA-256 under way in OpenSSL; a failure of its calls is one of memory.
class TSha256 {
public:
    TSha256() : Calls(CryptoCalls()), Context(Calls.ContextNew()) {
        if (Context == nullptr || Calls.DigestInit(Context, Calls.Sha256(), nullptr) != 1) {
            // The destructor does not run when a constructor throws, so the context is freed here;
            // EVP_MD_CTX_free accepts null.
            Calls.ContextFree(Context);
            throw std::bad_alloc();
        }
    }
    ~TSha256() { Calls.ContextFree(Context); }
    // Context is a raw pointer that the destructor frees, so a copy would free it twice.
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Update(const void* bytes, std::size_t size) {
        if (Calls.DigestUpdate(Context, bytes, size) != 1)
            throw std::bad_alloc();
    }

    // The hash of the bytes so far, in hexadecimal; more may follow.
    std::string Hex() const {
        // Finalising ends a context, so a copy is finalised and the one under way can take more
        // bytes.
        EVP_MD_CTX* const copy = Calls.ContextNew();
        unsigned char hash[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        const bool done =
            copy != nullptr && Calls.ContextCopy(copy, Context) == 1 && Calls.DigestFinal(copy, hash, &size) == 1;
        Calls.ContextFree(copy);
        if (!done)
            throw std::bad_alloc();
        return HexOf(hash, size);
    }

    // Calls must stay declared before Context: members are initialised in this order, and Context
    // is made through Calls.
    const TCryptoCalls& Calls;
    EVP_MD_CTX* Context;
};

} // namespace

struct THashingFileSystem::TDigest : TSha256 {};

// The hash starts when a file opens: a run without a report never starts OpenSSL, whose start
// takes longer than a short run.
THashingFileSystem::THashingFileSystem(TFileSystem& system) : system_(system) {}

THashingFileSystem::~THashingFileSystem() = default;

// A failed open leaves the digest and its flags as they were.
int THashingFileSystem::OpenForWriting(const std::string& name, int& handle) {
    const int error = system_.OpenForWriting(name, handle);
    if (error == 0) {
        digest_ = std::make_unique<TDigest>();
        bytes_ = 0;
        known_ = true;
        cut_ = false;
    }
    return error;
}

int THashingFileSystem::Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) {
    const int error = system_.Write(handle, pieces, written);
    // Only the bytes that reached the file.
    std::size_t left = written;
    // A write may stop inside a piece: with pieces of 4 and 4 bytes and 6 written, the first is
    // hashed whole and 2 bytes of the second. This is done even when the call returned an error,
    // since those bytes are in the file.
    for (const std::string_view piece : pieces) {
        if (left == 0)
            break;
        const std::size_t size = std::min(left, piece.size());
        digest_->Calls.DigestUpdate(digest_->Context, piece.data(), size);
        // Before a cut, Write tells kept_ nothing. Truncate hands it the file from the start, and
        // from then on it gets each written part, so that it sees the bytes in file order.
        if (cut_ && kept_)
            kept_(piece.substr(0, size));
        left -= size;
    }
    bytes_ += written;
    return error;
}

// A cut comes only after a failure: the bytes that stay are hashed again from the file.
int THashingFileSystem::Truncate(int handle, std::uint64_t size) {
    const int error = system_.Truncate(handle, size);
    if (error != 0)
        return error;
    digest_ = std::make_unique<TDigest>();
    bytes_ = 0;
    cut_ = true;
    std::vector<char> buffer(std::size_t{1} << 20);
    // bytes_ serves as the read offset and ends at the new size, so that later writes count on
    // from there. A file of 2.5 MiB takes three reads when each fills what was asked.
    while (bytes_ < size) {
        std::size_t read = 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - bytes_));
        // The cut itself worked, so the call still returns 0. Only the hash is lost, and it stays
        // unknown until the next successful open.
        if (system_.ReadBack(handle, bytes_, std::span<char>(buffer.data(), want), read) != 0 || read == 0) {
            known_ = false;
            bytes_ = size;
            break;
        }
        digest_->Calls.DigestUpdate(digest_->Context, buffer.data(), read);
        if (kept_)
            kept_(std::string_view(buffer.data(), read));
        bytes_ += read;
    }
    return 0;
}

int THashingFileSystem::ReadBack(int handle, std::uint64_t offset, std::span<char> into, std::size_t& read) {
    return system_.ReadBack(handle, offset, into, read);
}

int THashingFileSystem::RemoveOpen(int handle, const std::string& name) {
    const int error = system_.RemoveOpen(handle, name);
    if (error == 0) {
        bytes_ = 0;
        // The digest still holds the removed file's bytes, so HexDigest must not give it out.
        known_ = false;
    }
    return error;
}

int THashingFileSystem::Close(int handle) {
    return system_.Close(handle);
}

std::string Sha256OfFile(TFileSystem& system, const std::string& name) {
    TFileReader reader(system, name);
    TSha256 digest;
    std::vector<char> buffer(std::size_t{1} << 20);
    // A read of 0 bytes ends the loop, so an empty file gives the hash of no bytes.
    while (const std::size_t read = reader.Read(buffer))
        digest.Update(buffer.data(), read);
    return digest.Hex();
}

std::string Sha256OfText(std::string_view bytes) {
    TSha256 digest;
    digest.Update(bytes.data(), bytes.size());
    return digest.Hex();
}

// Callers must take an empty result as "not known". Asking does not end the hash: writing can go
// on afterwards.
std::string THashingFileSystem::HexDigest() const {
    if (!known_)
        return {};
    // No file opened: the hash of no bytes.
    return digest_ != nullptr ? digest_->Hex() : TSha256().Hex();
}
