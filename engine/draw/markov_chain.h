#pragma once

// A Markov chain of order K over a, c, g and t, made from counted words (kmer_counts.h): for
// each context of K letters, the shares of the letter after it, and for each shorter context
// those of the letters that open a record, the first after no letter, the second after one, up
// to the K-th. So a record's first K letters are drawn as the file's own words of up to K
// letters begin, without a stationary start that would need the chain's eigenvector in floating
// point; after them every letter follows its K letters.
//
// Shares are whole numbers of steps out of 2^32, one step for each state of the random source:
// a letter is drawn by comparing the source's 32-bit state with the row's bounds, with no
// multiplication, and over the source's period of 2^32 draws every step comes up exactly once,
// so the shares drawn are the shares stored. A row's bounds are the counted shares rounded down
// at 2^-32, which no file's counts can tell from the exact shares (2^16 steps would round
// away a letter seen less than once in 65536 times after its context, a visible bias in the
// rare words of a large file).
//
// A context that the file never shows followed by a letter takes the row of the context one
// letter shorter (its oldest letter left off), down to no letter: the file's letter shares. A
// file with no letter at all gives no chain (EEmptyCounts) rather than a made-up uniform one, as
// the composition measured from a file refuses one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/draw/kmer_counts.h"
#include "fields/errors.h"

// Counts that hold no letter at all.
class EEmptyCounts : public EError {
public:
    using EError::EError;
};

// A row's shares of a, c, g and t, in steps that add up to kChainSteps.
constexpr std::uint64_t kChainSteps = std::uint64_t{1} << 32;
using TChainRow = std::array<std::uint64_t, 4>;

// The rows that a chain of this order holds: one for each context of 0 to `order` letters.
constexpr std::uint32_t ChainRows(std::uint32_t order) {
    return WordsShorterThan(order + 1);
}

class TMarkovChain {
public:
    // Throws EEmptyCounts when the counts hold no letter.
    static TMarkovChain FromCounts(const TKmerCounts& counts);
    // From the rows in order of ChainRows (see WordsShorterThan); each row's steps must add up to
    // kChainSteps, and the order be at most kMaxMarkovOrder.
    static TMarkovChain FromRows(std::uint32_t order, const std::vector<TChainRow>& rows);

    std::uint32_t Order() const { return order_; }
    // The shares after the context of `length` letters (0 to Order()) with the code `context`.
    TChainRow Row(std::uint32_t length, std::uint32_t context) const;
    std::vector<TChainRow> Rows() const;

    // The upper bounds of a, c and g in row `row` of ChainRows: the state s of the source draws
    // the letter (s >= bound[0]) + (s >= bound[1]) + (s >= bound[2]). A bound of kChainSteps is
    // never reached.
    const std::array<std::uint64_t, 3>& Bounds(std::uint32_t row) const { return bounds_[row]; }

    // The letters of the whole contexts by the high kBucketBits bits of a state: the byte at
    // (code << kBucketBits) | (state >> (32 - kBucketBits)) is the letter that every state of
    // that bucket draws after the context with that code, or kBoundaryBucket where a bound falls
    // inside the bucket and the bounds decide. One load a letter, where the bounds take three
    // comparisons; for chains of order kMostBucketOrder at most (256 KiB), none above.
    static constexpr unsigned kBucketBits = 8;
    static constexpr std::uint32_t kMostBucketOrder = 5;
    static constexpr std::uint8_t kBoundaryBucket = 4;
    const std::uint8_t* LetterBuckets() const { return buckets_.empty() ? nullptr : buckets_.data(); }

    // The whole contexts' bounds in 32-bit words, by the code of the context: a state s draws
    // Zeros + (s > Above[0]) + (s > Above[1]) + (s > Above[2]), the letter of Bounds, where
    // Above is a bound less one, or 2^32 - 1 for a bound of 0 (which Zeros counts) or of
    // kChainSteps (which no state reaches). Half the bytes of Bounds' rows, which a chain of
    // order 8 (64 Ki contexts, 1 MiB) feels in the caches at every letter.
    struct TCompactRow {
        std::array<std::uint32_t, 3> Above;
        std::uint32_t Zeros;
    };
    const TCompactRow* CompactRows() const { return compact_.data(); }

    // Chains with the same rows; the buckets follow from them.
    bool operator==(const TMarkovChain& other) const { return order_ == other.order_ && bounds_ == other.bounds_; }

private:
    TMarkovChain(std::uint32_t order, std::vector<std::array<std::uint64_t, 3>> bounds);

    std::uint32_t order_;
    std::vector<std::array<std::uint64_t, 3>> bounds_;
    std::vector<std::uint8_t> buckets_;
    // The rows of the four contexts that can follow a context lie side by side, 64 bytes, one
    // line of the caches when the rows start at a line's start; the draws ask for that line a
    // letter ahead.
    template <typename T> struct TLineAllocator {
        using value_type = T;
        static constexpr std::align_val_t kLine{64};
        TLineAllocator() = default;
        template <typename U> TLineAllocator(const TLineAllocator<U>&) {}
        T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kLine)); }
        void deallocate(T* p, std::size_t) { ::operator delete(p, kLine); }
        bool operator==(const TLineAllocator&) const = default;
    };
    std::vector<TCompactRow, TLineAllocator<TCompactRow>> compact_;
};
