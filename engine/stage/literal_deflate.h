#pragma once

// Deflate (RFC 1951) made for text of a few distinct bytes, such as nucleotide letters, line
// ends and short headers. Matching repeats everywhere, as every general compressor does, finds
// short ones in random letters that do not pay for themselves; a block of literals with a
// Huffman code made for its own byte counts spends two to three bits on a letter, and costs two
// passes over the bytes: one to count them, one to look up each code and put its bits. The
// only repeats sought are those around line ends, where a record's end and the next header
// repeat the ones before them ("\r\n\r\n>1234" of the record before): looked up only at a
// line end before a rare byte (an empty line, a header), they cost nothing on lines of letters
// and make headers nearly free. Every inflater reads the
// blocks (zlib, libdeflate, Python's gzip, htslib): the codes are complete whenever the data is
// not empty, and a block without repeats has zlib's pair of one-bit distance codes.
//
// The bytes written depend on the data alone: the same on every vector unit and processor.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/stage/byte_counts.h"

// The most data that one call takes: what a stored block holds.
inline constexpr std::size_t kMostLiteralDeflateData = 65535;

// The most bytes that TLiteralDeflate::Block writes for `size` bytes of data, with the few
// bytes after them that it may touch on the way.
constexpr std::size_t LiteralDeflateBound(std::size_t size) {
    return size + 5 + 8;
}

// For one thread: it keeps a table of the codes of byte pairs from block to block.
class TLiteralDeflate {
public:
    TLiteralDeflate();

    // Writes `data` (at most kMostLiteralDeflateData bytes) as one final deflate block at `out`,
    // which has room for LiteralDeflateBound(data.size()) bytes, and returns its size: a block
    // of literals with its own Huffman code, or a stored block where that would not be smaller,
    // or for empty data the 2 bytes of an empty block.
    std::size_t Block(std::string_view data, char* out);

private:
    // A repeat of the bytes `Distance` before it, at least 8 bytes long.
    struct TRepeat {
        std::uint32_t Start;
        std::uint16_t Length;
        std::uint16_t Distance;
    };
    static constexpr unsigned kLineStartBits = 12;
    static constexpr std::size_t kLineStartSlots = std::size_t{1} << kLineStartBits;
    static constexpr std::uint32_t kNoPosition = 0xffffffff;

    // The repeats of the block, in order and apart: at each line end before a byte that is not
    // common in the block (by its `counts`), the bytes around it against those around the last
    // such line end of this block with the same 4 bytes.
    void FindRepeats(std::string_view data, const TByteCounts& counts);

    // The codes of two bytes one after the other, by the 16 bits that the pair reads as: written
    // for the pairs of the bytes that the block holds, so that the rest is never read.
    std::vector<std::uint32_t> pairs_;
    std::vector<std::uint32_t> lineStarts_; // by a hash of 4 bytes: where the last line end with them is
    std::vector<TRepeat> repeats_;
};
