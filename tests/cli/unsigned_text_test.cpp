#include "cli/unsigned_text.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct TCase {
    const char* Name;
    const char* Text;
    std::optional<std::uint32_t> Value;
};

void PrintTo(const TCase& c, std::ostream* out) {
    *out << c.Name;
}

class UnsignedText : public testing::TestWithParam<TCase> {};

TEST_P(UnsignedText, ReadsTheFieldSyntaxUnsigned) {
    EXPECT_EQ(ParseUnsignedText(GetParam().Text), GetParam().Value);
}

const TCase kCases[] = {
    {"Zero", "0", 0u},
    {"FieldLimit", "65000", 65000u},
    {"PastSixteenBits", "65536", 65536u},
    {"PastSignedRange", "2147483648", 2147483648u},
    {"Largest", "4294967295", 4294967295u},
    {"LeadingBlanksAndPlus", "  +4294967295", 4294967295u},
    {"LeadingZeros", "007", 7u},
    {"HexDollar", "$FFFFFFFF", 4294967295u},
    {"HexZeroX", "0x80000000", 2147483648u},
    {"HexSmall", "x1F", 31u},
    {"MinusZero", "-0", 0u},
    {"TooLarge", "4294967296", std::nullopt},
    {"HexTooLarge", "$100000000", std::nullopt},
    {"Negative", "-1", std::nullopt},
    {"NegativeLarge", "-4294967295", std::nullopt},
    {"Empty", "", std::nullopt},
    {"BlanksOnly", "  ", std::nullopt},
    {"TrailingBlank", "5 ", std::nullopt},
    {"NotANumber", "abc", std::nullopt},
    {"Exponent", "1e3", std::nullopt},
    {"PlusWithoutDigits", "+", std::nullopt},
    {"HexWithoutDigits", "0x", std::nullopt},
    // Past the fields' signed range, read by the command line alone.
    {"PastSignedRangeThenLetter", "+4294967295a", std::nullopt},
    {"HexPastSignedRangeThenNoDigit", "$FFFFFFFG", std::nullopt},
    {"PlusThenMinus", "+-1", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, UnsignedText, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

} // namespace
