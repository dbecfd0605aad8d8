#include "fields/integer_text.h"

#include "fields/errors.h"

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal digits up to the end of the text, as a 32-bit two's complement pattern.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(value);
}

// Decimal digits up to the end of the text; out of the 32-bit range is not a number.
std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
    if (digits.empty())
        return std::nullopt;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(start);
    switch (rest[0]) {
    case '-':
        return ParseDecimal(rest.substr(1), true);
    case '+':
        return ParseDecimal(rest.substr(1), false);
    case '$':
    case 'x':
    case 'X':
        return ParseHex(rest.substr(1));
    case '0':
        if (rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X'))
            return ParseHex(rest.substr(2));
        return ParseDecimal(rest, false);
    default:
        return ParseDecimal(rest, false);
    }
}

std::int32_t IntegerTextOrDefault(std::string_view text, std::int32_t fallback) {
    return ParseIntegerText(text).value_or(fallback);
}

std::int32_t IntegerTextValue(std::string_view text) {
    if (const auto value = ParseIntegerText(text))
        return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::string IntegerToText(std::int32_t value) {
    return std::to_string(value);
}
