#pragma once

// Reads a fuzzer's bytes as the values a target needs; past the end every value is zero, so
// that every input, however short, is a whole case.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }

    std::uint32_t Word() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | Byte();
        return value;
    }

    // The bytes up to the next NUL, or to the end.
    std::string Text() {
        std::string text;
        while (position_ < size_ && data_[position_] != 0)
            text += static_cast<char>(data_[position_++]);
        if (position_ < size_)
            ++position_;
        return text;
    }

    bool AtEnd() const { return position_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};
