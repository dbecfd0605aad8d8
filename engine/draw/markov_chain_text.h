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

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The chains of a run's records, one for each record in order, as one canonical text:
//
//   quilem record chains 1
//   records N
//   (the text of record 1's chain, then record 2's, ... record N's)
//
// The records themselves (their names and lengths) are the run's shape, which the report keeps.
std::string RecordChainsText(const std::vector<std::shared_ptr<const TMarkovChain>>& chains);
// Whether `text` starts as RecordChainsText does rather than as ChainText does.
bool IsRecordChainsText(std::string_view text);
// Throws EChainTextUnreadable for a text that RecordChainsText could not have written; chains
// of the same text are one chain.
std::vector<std::shared_ptr<const TMarkovChain>> RecordChainsFromText(std::string_view text);
