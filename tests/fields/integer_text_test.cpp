/*
 * Pins down the integer syntax shared by a signed and an unsigned parser, and the helpers for a
 * default, an exception and the way back to text. Leading blanks are skipped, then the rest must
 * be a signed decimal or an unsigned hex number to its last character; otherwise the parsers
 * return an empty optional. The signed and unsigned readings differ in range and in what they do
 * with a minus sign or the top hex bit.
 */
#include "fields/integer_text.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "fields/errors.h"

namespace {

struct TParseCase {
    const char* Name;
    std::string text;
    // Empty stands for text that is not a number, which keeps it apart from a valid 0.
    std::optional<std::int32_t> value;
};

class ParseIntegerTextCases : public testing::TestWithParam<TParseCase> {};

} // namespace

TEST_P(ParseIntegerTextCases, ReadsTheWholeTextOrNothing) {
    EXPECT_EQ(ParseIntegerText(GetParam().text), GetParam().value) << "'" << GetParam().text << "'";
}

// Hex is limited by its value, not its digit count: $000000001 has nine digits and reads as 1,
// while $100000000 needs 33 bits and fails. Hex fills all 32 bits as two's complement, so
// $FFFFFFFF is -1. The smallest value is written as -2147483647 - 1 because the literal 2147483648
// does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIntegerTextCases,
    testing::Values(
        TParseCase{"empty", "", std::nullopt}, TParseCase{"blanks_only", "   ", std::nullopt},
        TParseCase{"lone_minus", "-", std::nullopt}, TParseCase{"lone_plus", "+", std::nullopt},
        TParseCase{"lone_dollar", "$", std::nullopt}, TParseCase{"lone_x", "x", std::nullopt},
        TParseCase{"lone_0x", "0x", std::nullopt}, TParseCase{"leading_blanks_are_skipped", "  42", 42},
        TParseCase{"trailing_blank_is_not_a_number", "42 ", std::nullopt},
        TParseCase{"leading_tab_is_not_a_number", "\t42", std::nullopt}, TParseCase{"plus_sign", "+7", 7},
        TParseCase{"minus_zero", "-0", 0}, TParseCase{"leading_zeros", "007", 7}, TParseCase{"zero", "0", 0},
        TParseCase{"blank_after_sign", "- 5", std::nullopt}, TParseCase{"dollar_hex", "$1F", 31},
        TParseCase{"x_hex", "x1F", 31}, TParseCase{"capital_x_mixed_case", "X1f", 31},
        TParseCase{"zero_x_hex", "0x1F", 31}, TParseCase{"zero_capital_x_hex", "0X1f", 31},
        TParseCase{"sign_before_hex_prefix", "-$1F", std::nullopt},
        TParseCase{"plus_before_zero_x", "+0x1F", std::nullopt}, TParseCase{"double_zero_x", "00x1F", std::nullopt},
        TParseCase{"largest", "2147483647", 2147483647}, TParseCase{"smallest", "-2147483648", -2147483647 - 1},
        TParseCase{"one_above_largest", "2147483648", std::nullopt},
        TParseCase{"one_below_smallest", "-2147483649", std::nullopt},
        TParseCase{"many_leading_zeros_in_range", "0000000000002147483647", 2147483647},
        TParseCase{"hex_all_ones_is_minus_one", "$FFFFFFFF", -1},
        TParseCase{"hex_sign_bit", "$80000000", -2147483647 - 1},
        TParseCase{"hex_leading_zeros_are_free", "$000000001", 1},
        TParseCase{"hex_nine_digits", "$100000000", std::nullopt},
        TParseCase{"hex_with_non_hex_digit", "$1G", std::nullopt}, TParseCase{"decimal_point", "1.5", std::nullopt},
        TParseCase{"exponent", "1e3", std::nullopt}, TParseCase{"group_separator", "1,000", std::nullopt},
        TParseCase{"trailing_letter", "12a", std::nullopt}, TParseCase{"letters", "abc", std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

// The result alone does not tell a default from a number that was typed: "101" with the default
// 101 gives 101 too.
TEST(IntegerTextOrDefault, GivesTheDefaultOnlyForTextsThatAreNotNumbers) {
    EXPECT_EQ(IntegerTextOrDefault("abc", 101), 101);
    EXPECT_EQ(IntegerTextOrDefault(" 7", 101), 7);
    EXPECT_EQ(IntegerTextOrDefault("", -1), -1);
}

TEST(IntegerTextValue, FailsWithTheWholeTextInItsMessage) {
    EXPECT_EQ(IntegerTextValue("$1F"), 31);
    try {
        IntegerTextValue("  12a");
        // Reached only when nothing was thrown. The catch is needed to read the message, which
        // quotes the text with its leading blanks.
        FAIL() << "read a text that is not a number";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'  12a' is not a valid integer value");
    }
}

TEST(IntegerToText, WritesPlainDecimal) {
    EXPECT_EQ(IntegerToText(-5), "-5");
    EXPECT_EQ(IntegerToText(0), "0");
    EXPECT_EQ(IntegerToText(100), "100");
    // The smallest value has no positive counterpart in 32 bits, so a conversion that negates
    // first would overflow here.
    EXPECT_EQ(IntegerToText(-2147483647 - 1), "-2147483648");
}

namespace {

struct TUnsignedCase {
    const char* Name;
    const char* Text;
    std::optional<std::uint32_t> Value;
};

// Lets the test library print a row by its name instead of dumping its raw bytes. It is found
// through the argument's type, so it must stay in the same namespace as the struct.
void PrintTo(const TUnsignedCase& c, std::ostream* out) {
    *out << c.Name;
}

class ParseUnsignedTextCases : public testing::TestWithParam<TUnsignedCase> {};

TEST_P(ParseUnsignedTextCases, ReadsTheSameSyntaxUnsigned) {
    EXPECT_EQ(ParseUnsignedText(GetParam().Text), GetParam().Value);
}

// A minus is accepted only before zero: "-0" and "-000" give 0, "-1" gives nothing. The 23-digit
// row exceeds even 64 bits, so a wider accumulator that wraps round could not be relied on to
// reject it.
const TUnsignedCase kUnsignedCases[] = {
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
    {"decimal_digits_past_sixty_four_bits", "99999999999999999999999", std::nullopt},
    {"minus_zeros", "-000", 0u},
};

INSTANTIATE_TEST_SUITE_P(Texts, ParseUnsignedTextCases, testing::ValuesIn(kUnsignedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
