#include "cli/unsigned_text.h"

#include <charconv>

#include "fields/integer_text.h"

namespace {

// The digits in `base` up to the end of the text, at most 4294967295.
std::optional<std::uint32_t> ParseDigits(std::string_view digits, int base) {
    std::uint32_t value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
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
