#pragma once

// A Markov chain (markov_chain.h) as text, so that a run's record can hold it, or its SHA-256,
// and a later run can draw the same letters from it without the file it was counted from. The
// text is canonical: one chain has one text, and ChainFromText(ChainText(chain)) == chain and
// ChainText(ChainFromText(text)) == text for every text that ChainFromText takes. It is 7-bit
// ASCII with LF line ends:
//
//   quilem markov chain 1
//   order K
//   - A C G T          the row of no context: the shares of a record's first letter
//   a A C G T          then each context of 1, 2, ... K letters, in the order a, c, g, t of
//   ...                each of their letters, the oldest first
//
// where A, C, G and T are the steps of the letters in decimal, without leading zeros, adding up
// to 4294967296. A context that the file never showed holds the row it fell back on.

#include <string>
#include <string_view>

#include "engine/draw/markov_chain.h"
#include "fields/errors.h"

// A text that is not a chain's text; the message says what is wrong and on which line.
class EChainTextUnreadable : public EError {
public:
    using EError::EError;
};

std::string ChainText(const TMarkovChain& chain);

// Throws EChainTextUnreadable for a text that ChainText could not have written.
TMarkovChain ChainFromText(std::string_view text);
