#pragma once

// The bits of a deflate stream, put at an output one code after another, the first bit lowest.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Puts bits at `out`, the first lowest: 64 bits gathered, written 8 bytes at a time, of which
// only the whole bytes gathered count: the output has room for 8 bytes past the last one put.
class TBitWriter {
public:
    explicit TBitWriter(char* out) : out_(out) {}

    // Any number of bits up to 32, then written out.
    [[gnu::always_inline]] void Put(std::uint32_t bits, unsigned count) {
        Add(bits, count);
        Flush();
    }
    // At most 64 - 7 bits between flushes.
    [[gnu::always_inline]] void Add(std::uint64_t bits, unsigned count) {
        bits_ |= bits << count_;
        count_ += count;
    }
    [[gnu::always_inline]] void Flush() {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out_, &bits_, sizeof bits_);
        } else {
            for (std::size_t i = 0; i < 8; ++i)
                out_[i] = static_cast<char>(bits_ >> (8 * i));
        }
        const unsigned bytes = count_ / 8;
        out_ += bytes;
        bits_ = bytes == 8 ? 0 : bits_ >> (8 * bytes);
        count_ %= 8;
    }
    // The end: the last partial byte written; returns where the output ends.
    char* End() {
        Flush();
        if (count_ != 0)
            *out_++ = static_cast<char>(bits_);
        return out_;
    }

private:
    char* out_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};
