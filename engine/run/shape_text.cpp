#include "engine/run/shape_text.h"

#include <charconv>
#include <stdexcept>

std::string ShapeText(const TRecordShape& shape) {
    if (!shape.Named())
        throw std::invalid_argument("a uniform shape has no compact form");
    std::string text;
    for (std::uint32_t number = 1; number <= shape.Count() && number != 0; ++number) {
        text.append(shape.Name(number));
        text += '\t';
        text += std::to_string(shape.Length(number));
        text += '\n';
    }
    return text;
}

TRecordShape ParseShapeText(std::string_view text) {
    TRecordShape shape;
    std::uint64_t line = 0;
    while (!text.empty()) {
        ++line;
        const auto fail = [line](const std::string& why) {
            return EShapeTextError("line " + std::to_string(line) + ": " + why);
        };
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            throw fail("no line end");
        const std::string_view whole = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::size_t tab = whole.find('\t');
        if (tab == std::string_view::npos)
            throw fail("no tab between the name and the length");
        const std::string_view name = whole.substr(0, tab);
        const std::string_view digits = whole.substr(tab + 1);
        if (!IsValidRecordName(name))
            throw fail("not a name that can stand in a header");
        std::uint32_t length = 0;
        const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
        if (digits.empty() || digits.front() < '1' || digits.front() > '9' || error != std::errc() ||
            stop != digits.data() + digits.size())
            throw fail("not a length of 1 to 4294967295 in decimal");
        if (shape.Count() == kMostRecords)
            throw fail("more than 4294967295 records");
        shape.Add(name, length);
    }
    return shape;
}
