/*
 * Writes a named shape as lines of text and reads such text back, refusing spellings that the
 * writer would not produce. The reader takes one line at a time, adds its record to the shape, and
 * gathers the gaps of all records in one list that the shape receives after the last line. The
 * first bad line ends the reading with an error that carries its number.
 */
#include "engine/run/shape_text.h"

#include <charconv>
#include <optional>
#include <span>
#include <stdexcept>

std::string ShapeText(const TRecordShape& shape) {
    if (!shape.Named())
        throw std::invalid_argument("a uniform shape has no compact form");
    std::string text;
    // With 4294967295 records the counter wraps to 0 after the last one; the test against 0 ends
    // the loop there, where the other test alone would run forever.
    for (std::uint32_t number = 1; number <= shape.Count() && number != 0; ++number) {
        text.append(shape.Name(number));
        text += '\t';
        text += std::to_string(shape.Length(number));
        const std::span<const TRecordGap> gaps = shape.Gaps(number);
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            // The tab comes with the first gap, so a record without gaps ends after its length.
            text += i == 0 ? '\t' : ',';
            text += std::to_string(gaps[i].Begin);
            text += '-';
            text += std::to_string(gaps[i].End);
        }
        text += '\n';
    }
    return text;
}

namespace {

// A number of the text: decimal digits, without a leading zero but for 0 itself.
std::optional<std::uint32_t> TextNumber(std::string_view digits) {
    std::uint32_t value = 0;
    // Parsing stops at the first character that is not a digit and reports a value over 32 bits as
    // an error, so "12x" is caught by where it stopped and "4294967296" by the error.
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9' ||
        (digits.size() > 1 && digits.front() == '0') || error != std::errc() || stop != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

bool ParseGapsColumn(std::string_view column, std::uint32_t record, std::uint32_t length,
                     std::vector<TRecordGap>& gaps) {
    std::uint32_t after = 0; // where the last gap of the record ended
    // Lets the first gap begin at 0, which equals the starting value of `after`. For later gaps,
    // "0-100,100-200" is refused because 100 is not past 100: touching gaps would be a second
    // spelling of "0-200".
    bool first = true;
    while (true) {
        const std::size_t comma = column.find(',');
        const std::string_view pair = column.substr(0, comma);
        const std::size_t dash = pair.find('-');
        if (dash == std::string_view::npos)
            return false;
        const auto begin = TextNumber(pair.substr(0, dash));
        // A second dash stays in this part, so "5-7-9" fails as a number.
        const auto end = TextNumber(pair.substr(dash + 1));
        // Gaps of a record follow one another with letters between them, as the runs of N of a
        // sequence do.
        if (!begin || !end || *begin >= *end || *end > length || (!first && *begin <= after))
            return false;
        // Pairs already read stay in `gaps` when a later one fails, so after false the caller must
        // not use the list.
        gaps.push_back({record, *begin, *end});
        after = *end;
        first = false;
        if (comma == std::string_view::npos)
            return true;
        // After a trailing comma the column is empty, and the next pass refuses it for want of a
        // dash.
        column.remove_prefix(comma + 1);
    }
}

TRecordShape ParseShapeText(std::string_view text) {
    TRecordShape shape;
    std::vector<TRecordGap> gaps;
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
        std::string_view digits = whole.substr(tab + 1);
        std::string_view gapsColumn;
        if (const std::size_t second = digits.find('\t'); second != std::string_view::npos) {
            gapsColumn = digits.substr(second + 1);
            digits = digits.substr(0, second);
        }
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
        if (!gapsColumn.empty() && !ParseGapsColumn(gapsColumn, shape.Count(), length, gaps))
            throw fail("not the gaps of the record: BEGIN-END pairs in order, apart, within its length");
        // For "chr1", a tab, "5000" and a tab, the line has 10 characters against 4 + 1 + 4 = 9,
        // which shows the bare tab; accepting it would give one shape two texts.
        if (gapsColumn.empty() && whole.size() > tab + 1 + digits.size())
            throw fail("a tab with no gaps after it");
    }
    shape.SetGaps(std::move(gaps));
    return shape;
}
