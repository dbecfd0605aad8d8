/*
 * Turns a field's text into a 32-bit number, or into nothing when the syntax or the range refuses
 * it. ReadIntegerText picks sign and base from the first characters, and ReadDigits gathers a
 * 64-bit magnitude that the signed and unsigned parsers then judge. The fallback and throwing
 * forms both go through ParseIntegerText, so they accept exactly the same texts.
 */
#include "fields/integer_text.h"

#include <algorithm>

#include "fields/errors.h"

namespace {

// What the syntax says of a text, before any range judges it.
struct TIntegerDigits {
    bool Negative = false;
    bool Hex = false;
    // Saturates at kTooLarge, above every range, so that no run of digits can wrap it.
    std::uint64_t Magnitude = 0;
};

// Exceeds 4294967295, yet ten times it plus 9 still fits 64 bits; a magnitude that reaches it
// stays there.
constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 33;

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits up to the end of the text. Hexadecimal holds at most 8 significant digits (leading
// zeros are free), so that it always fits 32 bits.
std::optional<TIntegerDigits> ReadDigits(std::string_view digits, bool negative, bool hex) {
    // Refuses a sign or prefix with nothing after it, such as "-", "$" or "0x".
    if (digits.empty())
        return std::nullopt;
    TIntegerDigits read{negative, hex, 0};
    int significant = 0;
    for (char c : digits) {
        const int d = DigitValue(c, hex);
        if (d < 0)
            return std::nullopt;
        if (hex) {
            // Counting starts at the first nonzero digit: "$0000000001" has one significant digit,
            // "$100000000" has nine and is refused.
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            read.Magnitude = (read.Magnitude << 4) | static_cast<std::uint64_t>(d);
        } else {
            read.Magnitude = std::min(read.Magnitude * 10 + static_cast<std::uint64_t>(d), kTooLarge);
        }
    }
    return read;
}

std::optional<TIntegerDigits> ReadIntegerText(std::string_view text) {
    // Only spaces are skipped; a leading tab or a trailing space fails later as a non-digit.
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(start);
    switch (rest[0]) {
    // After a sign only decimal digits are read, so "-$1F" is refused.
    case '-':
        return ReadDigits(rest.substr(1), true, false);
    case '+':
        return ReadDigits(rest.substr(1), false, false);
    case '$':
    case 'x':
    case 'X':
        return ReadDigits(rest.substr(1), false, true);
    case '0':
        // The size test keeps a lone "0" from being read past its end.
        if (rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X'))
            return ReadDigits(rest.substr(2), false, true);
        return ReadDigits(rest, false, false);
    default:
        return ReadDigits(rest, false, false);
    }
}

} // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
    const auto read = ReadIntegerText(text);
    if (!read)
        return std::nullopt;
    if (read->Hex)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(read->Magnitude));
    // The negative side reaches one further, so "-2147483648" passes and "2147483648" does not.
    if (read->Magnitude > (read->Negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    // Negating in 64 bits keeps 2147483648 representable before the narrowing.
    const auto magnitude = static_cast<std::int64_t>(read->Magnitude);
    return static_cast<std::int32_t>(read->Negative ? -magnitude : magnitude);
}

std::optional<std::uint32_t> ParseUnsignedText(std::string_view text) {
    const auto read = ReadIntegerText(text);
    // "$FFFFFFFF" gives 4294967295 here, and "-0" gives 0.
    if (!read || read->Magnitude > 4294967295u || (read->Negative && read->Magnitude != 0))
        return std::nullopt;
    return static_cast<std::uint32_t>(read->Magnitude);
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
