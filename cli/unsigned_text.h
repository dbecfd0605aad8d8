#pragma once

// The command line's numbers that no field of the desktop program holds (the count beyond the
// field's 65,000, the width, the first record): the integer syntax of the fields (leading
// blanks, an optional plus sign, decimal, or hexadecimal after $, x or 0x), read as an unsigned
// 32-bit number, so 0..4294967295. A minus sign is allowed only before 0.

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<std::uint32_t> ParseUnsignedText(std::string_view text);
