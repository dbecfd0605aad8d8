/*
 * Makes the text around a record's letters and computes a record's exact size in bytes without
 * drawing it. The size is right only as long as the line ends counted here match those that the
 * record buffer writes.
 */
#include "engine/record_layout.h"

#include <algorithm>
#include <charconv>

std::string TRecordLayout::HeaderText(std::uint32_t number) const {
    std::string header;
    header.reserve(1 + Prefix.size() + 10);
    header += '>';
    header += Prefix;
    char digits[10];
    char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    header.append(digits, end);
    return header;
}

TPool TRecordLayout::LettersOf(const TPool& pool) const {
    if (!Upper)
        return pool;
    TPool upper = pool;
    // The letters are lower-case ASCII; clearing bit 5 makes them capitals.
    for (char& letter : upper)
        letter = static_cast<char>(letter & ~0x20);
    return upper;
}

std::string_view TRecordLayout::RecordEnd(std::uint32_t length) const {
    // With a width of 60, 120 letters end on a full line that already has its line end, while 125
    // leave a line of 5 open.
    const bool lastLineOpen = Width == 0 || length == 0 || length % Width != 0;
    return LineEnds((lastLineOpen ? 1 : 0) + (BlankLine ? 1 : 0));
}

std::uint64_t TRecordLayout::RecordSize(std::uint32_t number, std::uint32_t length) const {
    // A wrapped sequence has a line end after every full line; RecordEnd ends the rest.
    const std::uint64_t fullLines = Width != 0 ? length / Width : 0;
    // A 5-byte header, 125 letters, width 60, LF and no blank line give 5 + 1 + 125 + 2 + 1 = 134.
    return HeaderText(number).size() + LineEnd().size() + length + fullLines * LineEnd().size() +
           RecordEnd(length).size();
}

TRecordLayout FastaLayout() {
    TRecordLayout layout;
    layout.LfLineEnds = true;
    layout.BlankLine = false;
    layout.Width = 60;
    return layout;
}

// An empty prefix is valid.
bool IsValidPrefix(std::string_view prefix) {
    return std::none_of(prefix.begin(), prefix.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte >= 0x7F || c == '>';
    });
}
