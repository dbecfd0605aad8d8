#include "cli/output/hashing_file_system.h"

#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "cli/input/file_reading.h"
#include "cli/output/crypto_calls.h"
#include "fields/errors.h"

struct THashingFileSystem::TDigest {
    TDigest() : Calls(CryptoCalls()), Context(Calls.ContextNew()) {
        if (Context == nullptr || Calls.DigestInit(Context, Calls.Sha256(), nullptr) != 1) {
            Calls.ContextFree(Context);
            throw std::bad_alloc();
        }
    }
    ~TDigest() { Calls.ContextFree(Context); }
    TDigest(const TDigest&) = delete;
    TDigest& operator=(const TDigest&) = delete;

    const TCryptoCalls& Calls;
    EVP_MD_CTX* Context;
};

// The hash starts when a file opens: a run without a report never starts OpenSSL, whose start
// takes longer than a short run.
THashingFileSystem::THashingFileSystem(TFileSystem& system) : system_(system) {}

THashingFileSystem::~THashingFileSystem() = default;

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
    for (const std::string_view piece : pieces) {
        if (left == 0)
            break;
        const std::size_t size = std::min(left, piece.size());
        digest_->Calls.DigestUpdate(digest_->Context, piece.data(), size);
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
    while (bytes_ < size) {
        std::size_t read = 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - bytes_));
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
        known_ = false;
    }
    return error;
}

int THashingFileSystem::Close(int handle) {
    return system_.Close(handle);
}

namespace {

std::string HexOf(const unsigned char* bytes, unsigned int size) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[bytes[i] >> 4];
        hex += kHex[bytes[i] & 15];
    }
    return hex;
}

} // namespace

std::string Sha256OfFile(TFileSystem& system, const std::string& name) {
    TFileReader reader(system, name);
    const TCryptoCalls& calls = CryptoCalls();
    const auto release = [&calls](EVP_MD_CTX* context) { calls.ContextFree(context); };
    const std::unique_ptr<EVP_MD_CTX, decltype(release)> context(calls.ContextNew(), release);
    if (context == nullptr || calls.DigestInit(context.get(), calls.Sha256(), nullptr) != 1)
        throw std::bad_alloc();
    std::vector<char> buffer(std::size_t{1} << 20);
    while (const std::size_t read = reader.Read(buffer))
        calls.DigestUpdate(context.get(), buffer.data(), read);
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (calls.DigestFinal(context.get(), hash, &size) != 1)
        throw std::bad_alloc();
    return HexOf(hash, size);
}

std::string Sha256OfText(std::string_view bytes) {
    const TCryptoCalls& calls = CryptoCalls();
    EVP_MD_CTX* const context = calls.ContextNew();
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool done = context != nullptr && calls.DigestInit(context, calls.Sha256(), nullptr) == 1 &&
                      calls.DigestUpdate(context, bytes.data(), bytes.size()) == 1 &&
                      calls.DigestFinal(context, hash, &size) == 1;
    calls.ContextFree(context);
    if (!done)
        throw std::bad_alloc();
    return HexOf(hash, size);
}

std::string THashingFileSystem::HexDigest() const {
    if (!known_)
        return {};
    // No file opened: the hash of no bytes.
    std::optional<TDigest> nothing;
    if (digest_ == nullptr)
        nothing.emplace();
    const TDigest& digest = digest_ != nullptr ? *digest_ : *nothing;
    // A copy, so that more bytes can follow.
    const TCryptoCalls& calls = digest.Calls;
    EVP_MD_CTX* const copy = calls.ContextNew();
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (copy == nullptr || calls.ContextCopy(copy, digest.Context) != 1 || calls.DigestFinal(copy, hash, &size) != 1) {
        calls.ContextFree(copy);
        throw std::bad_alloc();
    }
    calls.ContextFree(copy);
    return HexOf(hash, size);
}
