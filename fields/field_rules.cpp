#include "fields/field_rules.h"

#include <cstdint>

#include "fields/integer_text.h"

// Each rule reads its text leniently with a marker as the default, so a text that is not a
// number and a number whose view equals the marker are answered alike. The views are the
// widths in which the program holds each field.

namespace {

const char* const kNotAllowed = "You have inserted not allowed chars";

} // namespace

std::optional<TFieldCorrection> CheckPercentText(std::string_view text) {
    const auto p = static_cast<std::int16_t>(IntegerTextOrDefault(text, 101));
    if (p == 101)
        return TFieldCorrection{kNotAllowed, "25"};
    if (p < 0)
        return TFieldCorrection{"Minimum permitted value is 0", "0"};
    if (p > 100)
        return TFieldCorrection{"Maximum permitted value is 100", "100"};
    return std::nullopt;
}

std::optional<TFieldCorrection> CheckLengthText(std::string_view text) {
    const auto u = static_cast<std::uint32_t>(IntegerTextOrDefault(text, 200000000));
    if (u == 200000000u)
        return TFieldCorrection{kNotAllowed, "1"};
    if (u > 100000000u)
        return TFieldCorrection{"Maximum permitted value is 100.000.000", "100000000"};
    return std::nullopt;
}

std::optional<TFieldCorrection> CheckCountText(std::string_view text) {
    const auto w = static_cast<std::uint16_t>(IntegerTextOrDefault(text, 65001));
    if (w == 65001)
        return TFieldCorrection{kNotAllowed, "1"};
    if (w > 65000)
        return TFieldCorrection{"Maximum permitted value is 65.000", "65000"};
    return std::nullopt;
}
