// The integer texts and the field rules on any text: the readers agree with each other, a value
// written as text reads back as itself, and a rule's replacement is a text the rule accepts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fields/errors.h"
#include "fields/field_rules.h"
#include "fields/integer_text.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// The rule's replacement must stand as it is, or a field would be corrected twice.
void CheckRule(std::optional<TFieldCorrection> (*rule)(std::string_view), const std::string& text) {
    if (const auto correction = rule(text)) {
        Require(!correction->Message.empty());
        Require(!rule(correction->Replacement).has_value());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::optional<std::int32_t> value = ParseIntegerText(text);
    Require(IntegerTextOrDefault(text, 7) == value.value_or(7));
    try {
        const std::int32_t thrownOrValue = IntegerTextValue(text);
        Require(value == thrownOrValue);
    } catch (const EConvertError& error) {
        Require(!value.has_value());
        Require(error.Message() == "'" + text + "' is not a valid integer value");
    }
    if (value)
        Require(ParseIntegerText(IntegerToText(*value)) == value);

    // The command line's unsigned numbers take the same syntax: where both read a value that
    // both ranges hold, it is the same value.
    const std::optional<std::uint32_t> unsignedValue = ParseUnsignedText(text);
    if (value && *value >= 0 && unsignedValue)
        Require(*unsignedValue == static_cast<std::uint32_t>(*value));
    if (value && *value > 0)
        Require(unsignedValue == static_cast<std::uint32_t>(*value));

    CheckRule(CheckPercentText, text);
    CheckRule(CheckLengthText, text);
    CheckRule(CheckCountText, text);
    return 0;
}
