#pragma once

// The letters of a record drawn from a Markov chain (markov_chain.h), one draw of the source
// per letter and nothing else, so that a record of L letters takes ChainDrawsPerRecord(L) draws
// and the next record's state is known without drawing it. A record's first K letters come from
// the rows of its shorter contexts (the chain's start shares), every later one from the row of
// its last K letters. Only integer comparisons of the source's state decide a letter, so every
// processor and build writes the same letters.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/draw/markov_chain.h"
#include "engine/random/random_source.h"

// Where a record stands in its chain: the code of its last letters (the oldest the highest
// base-4 digit) and how many of them count, up to the chain's order. A record starts with none.
struct TChainContext {
    std::uint32_t Code = 0;
    std::uint32_t Known = 0;

    bool operator==(const TChainContext&) const = default;
};

// The bytes written for a, c, g and t: "acgt", or "acgu" for RNA. A layout in upper case hands
// in its own.
using TChainLetters = std::array<char, 4>;
TChainLetters ChainLetters(bool rna);

// Draws `count` letters after `context` into `out`, one draw each, and leaves the context after
// them; pieces of a record drawn in turn give the letters of one call. A call of a few thousand
// letters or more draws them in stretches side by side, each from the context that the one
// before it leaves (found as ChainContextAt finds one, and checked), since one letter after
// another waits on the one before it: the same letters, several times as fast.
void DrawChainLetters(const TMarkovChain& chain, const TChainLetters& letters, TChainContext& context,
                      TRandomSource& source, char* out, std::size_t count);

// Draws `count` whole records of `length` letters, one after the other from the source's state,
// each from no context as DrawChainLetters would draw it and taking ChainDrawsPerRecord(length)
// draws, into `out`, record after record with nothing between them; leaves the source after
// them. Records are drawn several side by side, as none waits on another.
void DrawChainRecords(const TMarkovChain& chain, const TChainLetters& letters, TRandomSource& source,
                      std::uint32_t length, std::size_t count, char* out);

// The context before letter `letter` (0 for the first) of the record whose draws follow the
// state `recordState`, as drawing letters 0 to letter - 1 would leave it; for a piece of a long
// record that does not follow the piece before it. The chain forgets where it came from: from
// every context at once, the same draws soon lead to one, and then that is the context whatever
// came before. So this draws a short stretch before `letter` from all contexts side by side,
// and only where they do not come together (a chain that never forgets, one letter always
// following another) draws the record through from its start; it costs at most about twice the
// letters before it, and usually a few hundred letters of all contexts.
TChainContext ChainContextAt(const TMarkovChain& chain, std::uint32_t recordState, std::uint64_t letter);
