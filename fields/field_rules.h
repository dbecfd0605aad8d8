#pragma once

// The rules that judge a parameter field when the user leaves it. Each is a pure function of
// the field's text: either the text stands as typed, or a message to show and a replacement.

#include <optional>
#include <string>
#include <string_view>

struct TFieldCorrection {
    std::string Message;
    std::string Replacement;
    bool operator==(const TFieldCorrection&) const = default;
};

// Percent fields: 0..100.
std::optional<TFieldCorrection> CheckPercentText(std::string_view text);
// Length field: 0..100000000; a negative length is taken as one above the maximum.
std::optional<TFieldCorrection> CheckLengthText(std::string_view text);
// Count field: 0..65000; a negative count is taken as one above the maximum.
std::optional<TFieldCorrection> CheckCountText(std::string_view text);
