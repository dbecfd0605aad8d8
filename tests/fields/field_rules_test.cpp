/*
 * Runs the percentage, length and count rules through one parameterized test, each table row
 * bringing its rule as a function pointer, the typed text and the expected outcome. A rule returns
 * nothing when the text may stay, or a message with a replacement text. Each rule also has one
 * number that gets the same correction as unreadable text: 101, 200000000 and 65001 in turn.
 */
#include "fields/field_rules.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using TRule = std::optional<TFieldCorrection> (*)(std::string_view);

struct TRuleCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* Name;
    TRule rule;
    std::string text;
    std::optional<TFieldCorrection> correction;
};

const TFieldCorrection kPercentNotAllowed{"You have inserted not allowed chars", "25"};
const TFieldCorrection kPercentMinimum{"Minimum permitted value is 0", "0"};
const TFieldCorrection kPercentMaximum{"Maximum permitted value is 100", "100"};
const TFieldCorrection kNotAllowedOne{"You have inserted not allowed chars", "1"};
const TFieldCorrection kLengthMaximum{"Maximum permitted value is 100.000.000", "100000000"};
const TFieldCorrection kCountMaximum{"Maximum permitted value is 65.000", "65000"};

class FieldRules : public testing::TestWithParam<TRuleCase> {};

} // namespace

TEST_P(FieldRules, CorrectOrAcceptAsTyped) {
    const auto correction = GetParam().rule(GetParam().text);
    // Stops here on a mismatch, so the expected correction is never dereferenced while empty.
    ASSERT_EQ(correction.has_value(), GetParam().correction.has_value()) << "'" << GetParam().text << "'";
    if (correction) {
        EXPECT_EQ(correction->Message, GetParam().correction->Message);
        EXPECT_EQ(correction->Replacement, GetParam().correction->Replacement);
    }
}

// The range is judged on the whole number, not on its low 16 bits. 65637 is 65536 + 101 and
// 0x10019 is 65536 + 25; cut to 16 bits they would pass for the marker and for a valid 25, yet
// both must give the maximum. $64 is 6 * 16 + 4 = 100 and stays in hex.
INSTANTIATE_TEST_SUITE_P(
    Percent, FieldRules,
    testing::Values(TRuleCase{"zero", CheckPercentText, "0", std::nullopt},
                    TRuleCase{"quarter", CheckPercentText, "25", std::nullopt},
                    TRuleCase{"hundred", CheckPercentText, "100", std::nullopt},
                    TRuleCase{"minus_one", CheckPercentText, "-1", kPercentMinimum},
                    TRuleCase{"above_hundred", CheckPercentText, "150", kPercentMaximum},
                    TRuleCase{"marker_value_is_not_allowed", CheckPercentText, "101", kPercentNotAllowed},
                    TRuleCase{"empty", CheckPercentText, "", kPercentNotAllowed},
                    TRuleCase{"letters", CheckPercentText, "abc", kPercentNotAllowed},
                    TRuleCase{"hex_hundred_stays", CheckPercentText, "$64", std::nullopt},
                    TRuleCase{"low_bits_zero_is_above", CheckPercentText, "65536", kPercentMaximum},
                    TRuleCase{"low_bits_marker_is_above", CheckPercentText, "65637", kPercentMaximum},
                    TRuleCase{"low_bits_negative_is_above", CheckPercentText, "32768", kPercentMaximum},
                    TRuleCase{"hex_low_bits_in_range_is_above", CheckPercentText, "0x10019", kPercentMaximum},
                    TRuleCase{"low_bits_zero_is_below", CheckPercentText, "-65536", kPercentMinimum},
                    TRuleCase{"most_negative_is_below", CheckPercentText, "-2147483648", kPercentMinimum},
                    TRuleCase{"most_positive_is_above", CheckPercentText, "2147483647", kPercentMaximum}),
    [](const auto& info) { return std::string(info.param.Name); });

// A negative length is judged as unsigned: -1 becomes 4294967295 and gets the maximum. 3000000000
// is past the signed limit of 2147483647, so it counts as unreadable and is replaced by 1.
INSTANTIATE_TEST_SUITE_P(
    Length, FieldRules,
    testing::Values(TRuleCase{"zero", CheckLengthText, "0", std::nullopt},
                    TRuleCase{"maximum", CheckLengthText, "100000000", std::nullopt},
                    TRuleCase{"above_maximum", CheckLengthText, "100000001", kLengthMaximum},
                    TRuleCase{"negative_views_as_huge", CheckLengthText, "-1", kLengthMaximum},
                    TRuleCase{"marker_value_is_not_allowed", CheckLengthText, "200000000", kNotAllowedOne},
                    TRuleCase{"letters", CheckLengthText, "abc", kNotAllowedOne},
                    TRuleCase{"out_of_32_bits_is_not_a_number", CheckLengthText, "3000000000", kNotAllowedOne}),
    [](const auto& info) { return std::string(info.param.Name); });

// 65001 is also above the limit, so the marker must win over the range check. The low 16 bits of
// -535 are 65536 - 535 = 65001, but the whole number is not the marker and gets the maximum.
INSTANTIATE_TEST_SUITE_P(
    Count, FieldRules,
    testing::Values(TRuleCase{"zero", CheckCountText, "0", std::nullopt},
                    TRuleCase{"maximum", CheckCountText, "65000", std::nullopt},
                    TRuleCase{"marker_value_is_not_allowed", CheckCountText, "65001", kNotAllowedOne},
                    TRuleCase{"above_maximum", CheckCountText, "65002", kCountMaximum},
                    TRuleCase{"minus_one_is_above", CheckCountText, "-1", kCountMaximum},
                    TRuleCase{"low_bits_marker_is_above", CheckCountText, "-535", kCountMaximum},
                    TRuleCase{"low_bits_in_range_is_above", CheckCountText, "70000", kCountMaximum},
                    TRuleCase{"low_bits_zero_is_above", CheckCountText, "65536", kCountMaximum},
                    TRuleCase{"twice_low_bits_zero_is_above", CheckCountText, "131072", kCountMaximum},
                    TRuleCase{"most_negative_is_above", CheckCountText, "-2147483648", kCountMaximum},
                    TRuleCase{"letters", CheckCountText, "x", kNotAllowedOne}),
    [](const auto& info) { return std::string(info.param.Name); });
