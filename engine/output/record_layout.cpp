/*
 * Works out the bytes around a record's letters, and from them sizes and offsets, so that places
 * in the output are known before anything is written. HeaderText builds the header and HeaderSize
 * counts the same bytes; RecordSize adds letters and line ends to that count, and RunSize scales
 * it to many records. They describe one format between them, so they have to change together.
 */
#include "engine/output/record_layout.h"

#include <algorithm>
#include <charconv>

std::string TRecordLayout::HeaderText(std::uint32_t number, std::string_view name) const {
    std::string header;
    header.reserve(1 + Prefix.size() + std::max<std::size_t>(name.size(), 10) + Suffix.size());
    header += HeaderMark();
    header += Prefix;
    if (!name.empty()) {
        header += name;
    } else {
        // Ten digits hold the largest 32-bit number, 4294967295, so to_chars cannot run out of
        // room.
        char digits[10];
        char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        header.append(digits, end);
    }
    header += Suffix;
    return header;
}

namespace {

// The bytes of HeaderText, without making it.
std::uint64_t HeaderSize(const TRecordLayout& layout, std::uint32_t number, std::string_view name) {
    const std::uint64_t around = 1 + layout.Prefix.size() + layout.Suffix.size();
    if (!name.empty())
        return around + name.size();
    char digits[10];
    return around + static_cast<std::uint64_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
}

} // namespace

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
    if (Fastq)
        return LfLineEnds ? std::string_view("\n+\n") : std::string_view("\r\n+\r\n");
    // With Width 60, 120 letters fill their last line, whose end is counted already; 130 leave it
    // open and need one more.
    const bool lastLineOpen = Width == 0 || length == 0 || length % Width != 0;
    return LineEnds((lastLineOpen ? 1u : 0u) + (BlankLine ? 1u : 0u));
}

std::uint64_t TRecordLayout::RecordSize(std::uint32_t number, std::uint32_t length, std::string_view name) const {
    // A wrapped sequence has a line end after every full line; RecordEnd ends the rest.
    const std::uint64_t fullLines = Width != 0 ? length / Width : 0;
    return HeaderSize(*this, number, name) + LineEnd().size() + length + fullLines * LineEnd().size() +
           RecordEnd(length).size() + QualitySize(length);
}

std::uint64_t TRecordLayout::RunSize(std::uint32_t first, std::uint64_t count, std::uint32_t length) const {
    if (count == 0)
        return 0;
    // Every record is as long as record 1 but for the digits of its number beyond the first.
    std::uint64_t size = count * RecordSize(1, length);
    const std::uint64_t end = first + count;
    // For numbers 8 to 12, end is 13: from 10 adds 3 bytes, for 10, 11 and 12, and from 100 ends
    // the loop.
    for (std::uint64_t from = 10; from < end; from *= 10) {
        const std::uint64_t begin = std::max<std::uint64_t>(first, from);
        if (begin < end)
            size += end - begin;
    }
    return size;
}

std::uint64_t TRecordLayout::LetterOffset(std::uint32_t number, std::uint32_t letter, std::string_view name) const {
    // The end of a full line goes before the next letter.
    const std::uint64_t fullLines = Width != 0 ? letter / Width : 0;
    // With LF, Width 60 and the header ">7", letter 60 stands at 2 + 1 + 60 + 1 = 64.
    return HeaderSize(*this, number, name) + LineEnd().size() + letter + fullLines * LineEnd().size();
}

TRecordLayout FastaLayout() {
    TRecordLayout layout;
    layout.LfLineEnds = true;
    layout.BlankLine = false;
    layout.Width = 60;
    return layout;
}

TRecordLayout FastqLayout(char quality) {
    TRecordLayout layout;
    layout.LfLineEnds = true;
    layout.BlankLine = false;
    // Width has to stay 0 here: RecordSize counts wrapped line ends even for FASTQ, and RecordEnd
    // adds the end of the letters' line regardless.
    layout.Fastq = true;
    layout.Quality = quality;
    return layout;
}

bool IsValidQuality(char quality) {
    return quality >= '!' && quality <= '~';
}

bool IsValidPrefix(std::string_view prefix) {
    return std::none_of(prefix.begin(), prefix.end(), [](char c) {
        // As an unsigned value a byte from 0x80 up fails the 0x7F test whether or not char is
        // signed.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte >= 0x7F || c == '>';
    });
}
