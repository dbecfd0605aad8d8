#pragma once

// The code lengths of an optimal prefix code whose every code is at most a given number of
// bits: package-merge (Larmore and Hirschberg), which is exact for any limit and any counts,
// where the usual heuristics only come close. For the Huffman codes of deflate, which allows 15
// bits for the literals and 7 for the code-length code. The lengths depend on the counts alone
// (ties are broken by symbol), so equal data gives equal codes.

#include <cstddef>
#include <cstdint>

// The most symbols that LimitedCodeLengths takes: deflate's 288 literal and length codes.
inline constexpr std::size_t kMostCodeSymbols = 288;

// Writes to lengths[s] the length of the code of symbol s, 0 for a symbol whose count is 0.
// `symbols` is at most kMostCodeSymbols and 2^limit at least the number of used symbols. A lone
// used symbol gets 1 bit; two or more get a complete code (the sum of 2^-length is 1).
void LimitedCodeLengths(const std::uint32_t* counts, std::size_t symbols, unsigned limit, std::uint8_t* lengths);
