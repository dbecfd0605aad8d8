#pragma once

// The one integer syntax of the parameter fields and of the command line's numbers: optional
// leading blanks, then a decimal number with an optional sign, or a hexadecimal one after "$",
// "x", "X", "0x" or "0X". Nothing else is skipped or tolerated, and a text is never read in part.
// One reader takes the text apart; the two ranges below judge what it read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The value of the text as a field reads it: a signed 32-bit number, hexadecimal as its two's
// complement bit pattern ($FFFFFFFF is -1); nothing when the text is not a number.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

// The same syntax read as an unsigned 32-bit number, 0..4294967295, for the command line's
// numbers that no field holds (the count beyond 65,000, the width, the first record, the
// threads): a minus sign is allowed only before 0.
std::optional<std::uint32_t> ParseUnsignedText(std::string_view text);

// The value of the text, or `fallback` when it is not a number. Never fails.
std::int32_t IntegerTextOrDefault(std::string_view text, std::int32_t fallback);

// The value of the text; throws EConvertError "'<text>' is not a valid integer value" otherwise.
std::int32_t IntegerTextValue(std::string_view text);

// Plain decimal: no plus sign, no blanks, no leading zeros.
std::string IntegerToText(std::int32_t value);
