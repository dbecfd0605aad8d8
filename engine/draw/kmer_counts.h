#pragma once

// The counted words of a sequence file, for a Markov chain of order K (markov_chain.h): how
// often each word of K + 1 letters and each shorter word stands in the file's sequences. A
// reader feeds it the letters of each record in pieces of any size, in constant memory (4^(K+1)
// counts and the shorter ones), and ends each record. The letters a, c, g and t count in either
// case, u as t; every other byte (n, a gap, a line end) breaks the context, so that no word
// spans it, and so does the end of a record. For use from one thread at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fields/errors.h"

// The highest order of a chain. A chain of order K holds a row for each context of up to K
// letters, (4^(K+1) - 1) / 3 in all; at 8 that is 87381 rows, which its text form (a few MB)
// and the counts (a few MB) still carry easily.
constexpr std::uint32_t kMaxMarkovOrder = 8;

// An order above kMaxMarkovOrder.
class EMarkovOrderRefused : public EError {
public:
    using EError::EError;
};

// The code of a letter: a 0, c 1, g 2, t and u 3, in either case; kNoLetter for every other byte.
constexpr std::uint8_t kNoLetter = 4;
std::uint8_t LetterCode(char letter);

// The rows of all contexts of 0 to `length` letters before those of `length` letters: a word of
// `length` letters with the code w (its first letter the highest of its base-4 digits) is row
// WordsShorterThan(length) + w of a chain.
constexpr std::uint32_t WordsShorterThan(std::uint32_t length) {
    return ((std::uint32_t{1} << (2 * length)) - 1) / 3;
}

class TKmerCounts {
public:
    // Throws EMarkovOrderRefused for an order above kMaxMarkovOrder.
    explicit TKmerCounts(std::uint32_t order);

    std::uint32_t Order() const { return order_; }

    // Counts the words that end in these letters, continuing the context that the letters fed
    // before them left, unless a record ended in between.
    void Feed(std::string_view letters);
    // The record ends here: the next letter starts a new context.
    void EndRecord();

    // How often each word of `length` letters (1 to Order() + 1) stands in the letters fed, by
    // its code; a word counts wherever its letters stand in a row within one record.
    std::vector<std::uint64_t> Words(std::uint32_t length) const;
    // How often each word of `length` letters (1 to Order()) opened a run of letters: a record's
    // first letters, or those after a byte that broke the context.
    std::vector<std::uint64_t> RunStarts(std::uint32_t length) const;

private:
    // The letters fed are gathered and counted this many at a time, which a long run of letters
    // counts in parts side by side; the counts read them first.
    static constexpr std::size_t kPendingBytes = std::size_t{1} << 16;
    void CountPending() const;
    void Count(std::string_view letters) const;

    const std::uint32_t order_;
    // The words of Order() + 1 letters, and the words of 1 to Order() letters that opened a run
    // (at WordsShorterThan(length) - 1): every shorter word either ends a longer one or opens
    // a run, so these give all counts while each letter adds one.
    mutable std::vector<std::uint64_t> longest_;
    mutable std::vector<std::uint64_t> starts_;
    mutable std::uint32_t code_ = 0; // the last letters of the run, Order() + 1 of them at most
    mutable std::uint32_t run_ = 0;  // the letters of the run so far, up to Order() + 1
    mutable std::string pending_;    // fed and not counted yet
};
