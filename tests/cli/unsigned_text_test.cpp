/*
 * Runs a table of texts through ParseUnsignedText and compares each result with a 32-bit value, or
 * with nullopt where the text must be refused.
 */
#include "cli/unsigned_text.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct TCase {
    const char* Name;
    const char* Text;
    // An empty optional means refused, which keeps a bad text apart from a valid 0.
    std::optional<std::uint32_t> Value;
};

void PrintTo(const TCase& c, std::ostream* out) {
    *out << c.Name;
}

class UnsignedText : public testing::TestWithParam<TCase> {};

TEST_P(UnsignedText, ReadsTheFieldSyntaxUnsigned) {
    EXPECT_EQ(ParseUnsignedText(GetParam().Text), GetParam().Value);
}

// The largest value is 4294967295, and one more is refused in decimal and in hex. "-0" is zero,
// but "-1" is refused and must not wrap round to 4294967295. Blanks may lead but not trail, and a
// sign or hex prefix needs digits after it.
const TCase kCases[] = {
    {"zero", "0", 0u},
    {"field_limit", "65000", 65000u},
    {"past_sixteen_bits", "65536", 65536u},
    {"past_signed_range", "2147483648", 2147483648u},
    {"largest", "4294967295", 4294967295u},
    {"leading_blanks_and_plus", "  +4294967295", 4294967295u},
    {"leading_zeros", "007", 7u},
    {"hex_dollar", "$FFFFFFFF", 4294967295u},
    {"hex_zero_x", "0x80000000", 2147483648u},
    {"hex_small", "x1F", 31u},
    {"minus_zero", "-0", 0u},
    {"too_large", "4294967296", std::nullopt},
    {"hex_too_large", "$100000000", std::nullopt},
    {"negative", "-1", std::nullopt},
    {"negative_large", "-4294967295", std::nullopt},
    {"empty", "", std::nullopt},
    {"blanks_only", "  ", std::nullopt},
    {"trailing_blank", "5 ", std::nullopt},
    {"not_a_number", "abc", std::nullopt},
    {"exponent", "1e3", std::nullopt},
    {"plus_without_digits", "+", std::nullopt},
    {"hex_without_digits", "0x", std::nullopt},
    // Past the fields' signed range, read by the command line alone.
    {"past_signed_range_then_letter", "+4294967295a", std::nullopt},
    {"hex_past_signed_range_then_no_digit", "$FFFFFFFG", std::nullopt},
    {"plus_then_minus", "+-1", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, UnsignedText, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

} // namespace
