#include "cli/unsigned_text.h"

#include "fields/integer_text.h"

namespace {

// The digits in `base` up to the end of the text, at most 4294967295.
std::optional<std::uint32_t> ParseDigits(std::string_view digits, unsigned base) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        unsigned digit = base;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<std::uint32_t> ParseUnsignedText(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(start);
    // The fields' own reading settles every text but the numbers past its signed 32 bits, which
    // it refuses (decimal) or reads as negative (hexadecimal).
    if (const auto value = ParseIntegerText(text); value && *value >= 0)
        return static_cast<std::uint32_t>(*value);
    if (rest.starts_with('-'))
        return std::nullopt;
    if (rest.starts_with('+'))
        return ParseDigits(rest.substr(1), 10);
    for (const std::string_view hex : {"$", "x", "X", "0x", "0X"})
        if (rest.starts_with(hex))
            return ParseDigits(rest.substr(hex.size()), 16);
    return ParseDigits(rest, 10);
}
