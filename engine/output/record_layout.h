#pragma once

// How a record's bytes are laid out around its letters: the header ">" with an optional prefix
// and the record's number (a record of a genome's shape has its name there), the line end, the
// letters on one line or wrapped at a width, an optional blank line after the record, and the
// case of the letters. The default is the desktop program's format: ">7" CR LF, the sequence on
// one line, CR LF, CR LF, lower case. The letters drawn are the same in every layout; only the
// bytes around them differ. FASTQ is one more layout: "@" in place of ">", the letters on one
// line, a "+" line and a quality line of one character as long as the letters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/vocabulary.h"

struct TRecordLayout {
    // Written between ">" and the number; see IsValidPrefix.
    std::string Prefix;
    // LF alone instead of CR LF.
    bool LfLineEnds = false;
    // An empty line after each record.
    bool BlankLine = true;
    // Letters a line; 0 puts the whole sequence on one line.
    std::uint32_t Width = 0;
    bool Upper = false;
    // FASTQ records: "@" headers, and after the letters a "+" line and a line of Quality, one
    // for each letter. FastqLayout gives the rest of its layout.
    bool Fastq = false;
    char Quality = kDefaultQuality;
    // Written after the number: "/1" and "/2" name the mates of a pair.
    std::string Suffix;

    static constexpr char kDefaultQuality = 'I';

    // The first byte of a header: ">", or "@" for FASTQ.
    char HeaderMark() const { return Fastq ? '@' : '>'; }
    std::string_view LineEnd() const { return LineEnds(1); }
    // `count` line ends in a row, 0..2.
    std::string_view LineEnds(std::size_t count) const {
        const std::string_view two = LfLineEnds ? std::string_view("\n\n") : std::string_view("\r\n\r\n");
        return two.substr(0, count * two.size() / 2);
    }
    // The mark, the prefix, the number (or a record's name in its place) and the suffix,
    // without the line end.
    std::string HeaderText(std::uint32_t number, std::string_view name = {}) const;
    // The bytes after the last letter of a record of `length` letters: the end of its last line,
    // unless a full wrapped line has just had it (an empty sequence is an empty line), and the
    // blank line; for FASTQ the end of the letters' line and the "+" line, which the quality
    // line follows.
    std::string_view RecordEnd(std::uint32_t length) const;
    // The bytes of the quality line of a record of `length` letters with its line end: none but
    // in FASTQ.
    std::uint64_t QualitySize(std::uint32_t length) const { return Fastq ? length + LineEnd().size() : 0; }
    // The pool with the letters in this layout's case, so that the draws give them directly.
    TPool LettersOf(const TPool& pool) const;
    // The bytes of a record of `length` letters with the number `number` (or the name `name`).
    std::uint64_t RecordSize(std::uint32_t number, std::uint32_t length, std::string_view name = {}) const;
    // The bytes of the `count` records numbered from `first` on, of `length` letters each; the
    // last number must fit in 32 bits.
    std::uint64_t RunSize(std::uint32_t first, std::uint64_t count, std::uint32_t length) const;
    // Where the letter `letter` of a record of this number (or name) stands in its bytes.
    std::uint64_t LetterOffset(std::uint32_t number, std::uint32_t letter, std::string_view name = {}) const;

    bool operator==(const TRecordLayout&) const = default;
};

// LF line ends, no blank line, 60 letters a line.
TRecordLayout FastaLayout();
// LF line ends, no blank line, the letters on one line, quality `quality`.
TRecordLayout FastqLayout(char quality = TRecordLayout::kDefaultQuality);

// Whether `quality` may stand for every letter's quality: a printable character, ! to ~, as
// every reader of FASTQ takes (Phred scores 0 to 93 in the usual offset of 33).
bool IsValidQuality(char quality);

// Whether `prefix` may stand in a header: printable ASCII only, so that the file stays 7-bit
// ASCII and no reader splits a header (NEL and U+2028 are line ends to some), and no ">".
bool IsValidPrefix(std::string_view prefix);
// What IsValidPrefix refuses, in the words that the help, the manual and the error use.
inline constexpr std::string_view kRefusedInPrefix = "a blank, a control character, > or a byte outside ASCII";
