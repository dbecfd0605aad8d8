#include "fields/field_rules.h"

#include <cstdint>

#include "fields/integer_text.h"

// Each rule reads its text leniently with a marker as the default, so a text that is not a
// number and the marker value itself are answered alike. Every rule judges the whole 32-bit
// value: a narrower view would let 65536 pass as 0, or 70000 records as 4464, without a word.

namespace {

const char* const kNotAllowed = "You have inserted not allowed chars";

} // namespace

std::optional<TFieldCorrection> CheckPercentText(std::string_view text) {
    const std::int32_t p = IntegerTextOrDefault(text, 101);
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
    const std::int32_t w = IntegerTextOrDefault(text, 65001);
    if (w == 65001)
        return TFieldCorrection{kNotAllowed, "1"};
    // A negative count is answered as the largest one, as -1 always was.
    if (w < 0 || w > 65000)
        return TFieldCorrection{"Maximum permitted value is 65.000", "65000"};
    return std::nullopt;
}
