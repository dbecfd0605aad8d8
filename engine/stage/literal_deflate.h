#pragma once

// Deflate (RFC 1951) made for text of a few distinct bytes, such as nucleotide letters, line
// ends and short headers. Matching repeats, as every general compressor does, finds short ones
// in random letters that do not pay for themselves; a block of literals alone with a Huffman
// code made for its own byte counts spends two to three bits on a letter, is smaller than
// zlib's or libdeflate's fastest levels on such text, and costs two passes over the bytes: one
// to count them, one to look up each code and put its bits. Every inflater reads the blocks
// (zlib, libdeflate, Python's gzip, htslib): the literal code is complete whenever the data is
// not empty, and the distance code is zlib's pair of one-bit codes for a block without any.
//
// The bytes written depend on the data alone: the same on every vector unit and processor.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The most data that one call takes: what a stored block holds.
inline constexpr std::size_t kMostLiteralDeflateData = 65535;

// The most bytes that LiteralDeflate writes for `size` bytes of data, with the few bytes after
// them that it may touch on the way.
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
    // The codes of two bytes one after the other, by the 16 bits that the pair reads as: written
    // for the pairs of the bytes that the block holds, so that the rest is never read.
    std::vector<std::uint32_t> pairs_;
};
