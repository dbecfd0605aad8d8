#pragma once

// Exact k-let shuffles: a record's letters permuted at random so that every overlapping word of
// K letters stands in the result as often as in the record, and every such permutation that
// keeps the first K - 1 letters is equally likely.
//
// The method is the Euler path of Altschul and Erickson, made uniform as Kandel et al. describe:
// the words of K - 1 letters are the vertices of a graph and each word of K letters an edge from
// its first K - 1 letters to its last K - 1. The record is one path through every edge; another
// path from the same first vertex is another shuffle. A path is drawn by choosing, for every
// vertex but the last one of the record, the edge it leaves by for the last time, such that these
// edges form a tree towards the last vertex (Wilson's algorithm draws that tree uniformly), then
// putting the other edges of each vertex in a uniformly random order before it. Every path comes
// from exactly one tree and one set of orders, so every path, and every sequence, is as likely.
// Edges alike (one letter from one vertex) are drawn by their counts alone: the walk takes each
// vertex's next edge at random among those left, which is the same law as ordering them first.
//
// What a shuffle keeps:
// - the letters a, c, g, t and u, in either case, are the ones shuffled; t and u are two letters,
//   so an RNA record keeps its u and counts are exact for a record with both;
// - every other byte (n, an IUPAC code, a gap) keeps its position, and each stretch of letters
//   between two of them is shuffled on its own, so no word spans one;
// - with a window of W letters, the record is cut at every multiple of W as well, and each piece
//   is shuffled on its own, so that every window keeps its own counts;
// - the case of each position: a lower-case position of the record is lower case in every
//   shuffle, whatever letter comes to stand there (a soft mask keeps its coordinates);
// - a stretch of K letters or fewer has one possible shuffle, itself.
//
// Records of up to 2^32 - 1 letters; the prepared record takes 2 bytes per letter and, for each
// distinct word of K - 1 letters, 44 bytes, and each shuffle 26 bytes a word in its work.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/random/random_source.h"
#include "fields/errors.h"

// The longest word a shuffle keeps the counts of: a vertex's K - 1 letters fit in 3 bits each
// of one 64-bit key.
constexpr std::uint32_t kMaxShuffleK = 16;

// A word length of 0 or above kMaxShuffleK.
class EShuffleKRefused : public EError {
public:
    using EError::EError;
};

struct TShuffleRules {
    std::uint32_t K = 2;
    // 0: the whole record is one window.
    std::uint64_t Window = 0;
};

// The starting state of shuffle `shuffle` (from 0) of record `record` (from 0) in a run seeded
// with `seed`: the high 32 bits of SplitMix64's finaliser applied three times, to the shuffle's
// number, then to the record's number XOR that, then to the seed XOR that. Each shuffle has its
// own stream, as it takes a number of draws that is known only once it is made, so that threads
// and slices of a run reach the same bytes.
std::uint32_t ShuffleStreamState(std::uint32_t seed, std::uint64_t record, std::uint64_t shuffle);

// Integers without bias from the program's random source: a draw in [0, n) by Lemire's
// multiply and rejection, which takes one more draw of the source now and then.
class TUnbiasedDraws {
public:
    explicit TUnbiasedDraws(std::uint32_t state) { source_.Seed(state); }

    // 0 for a bound of 0 or 1, without a draw.
    std::uint32_t Below(std::uint32_t bound) {
        if (bound <= 1)
            return 0;
        std::uint64_t product = std::uint64_t{Next()} * bound;
        auto low = static_cast<std::uint32_t>(product);
        if (low < bound) {
            const std::uint32_t threshold = (0u - bound) % bound;
            while (low < threshold) {
                product = std::uint64_t{Next()} * bound;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<std::uint32_t>(product >> 32);
    }

    std::uint32_t State() const { return source_.State(); }

private:
    std::uint32_t Next() {
        source_.Draw(0);
        return source_.State();
    }

    TRandomSource source_;
};

// What one thread reuses from shuffle to shuffle, so that many short records allocate nothing.
struct TShuffleWork {
    std::vector<std::uint32_t> Left;  // of each vertex, the edges of each letter still to take
    std::vector<std::uint32_t> Total; // of each vertex, all of them
    std::vector<std::uint8_t> Tree;   // of each vertex, the letter of its last exit
    std::vector<std::uint8_t> InTree;
};

// A record prepared for its shuffles: its pieces and, for each, the graph of its words. Made
// once, then shuffled from any number of threads at once (Shuffle is const).
class TKletShuffler {
public:
    // Throws EShuffleKRefused. Keeps no reference to `letters`.
    TKletShuffler(std::string_view letters, TShuffleRules rules);

    // Prepares another record in place of this one, as the constructor would, keeping the
    // storage of the last: a thread that goes through many short records allocates only while
    // a record is longer, or has more pieces or words, than any before. Throws
    // EShuffleKRefused, and then holds an empty record.
    void Reset(std::string_view letters, TShuffleRules rules);

    std::size_t Size() const { return case_.size(); }

    // Writes one shuffle of the record, Size() bytes, to `out`, drawn from `state`.
    void Shuffle(std::uint32_t state, char* out, TShuffleWork& work) const;

    // Writes `count` shuffles at once (up to kShuffleLanes), shuffle i drawn from states[i] into
    // outs[i] with works[i]: the same bytes as `count` calls of Shuffle, made faster because
    // their walks go side by side on one core, each one's chain of dependent steps filling the
    // others' waits.
    static constexpr std::uint32_t kShuffleLanes = 4;
    void ShuffleSeveral(const std::uint32_t* states, char* const* outs, std::uint32_t count, TShuffleWork* works) const;

    // Writes one shuffle each of `count` records: shuffle i of *records[i] drawn from states[i]
    // into outs[i] with works[i], the same bytes as records[i]->Shuffle(states[i], outs[i],
    // works[i]). Records of one stretch of letters walk side by side, four at a time, as
    // ShuffleSeveral's shuffles do: many short records go faster so.
    static void ShuffleRecords(const TKletShuffler* const* records, const std::uint32_t* states, char* const* outs,
                               std::uint32_t count, TShuffleWork* works);

private:
    struct TPiece {
        std::uint64_t Start = 0;    // the first letter in the record
        std::uint32_t Length = 0;   // letters
        std::uint64_t Vertex = 0;   // its first vertex in degree_, and in next_ and edges_ five times that
        std::uint32_t Vertices = 0; // 0: the piece is shuffled without a graph, or not at all
        std::uint32_t First = 0;    // the vertex the record starts from, local to the piece
        std::uint32_t Last = 0;     // the one it ends at, the root of the tree
    };

    void AddPiece(std::uint64_t start, std::uint32_t length);
    // The piece in each of `count` shuffles, each drawing from its own draws[i].
    void ShufflePiece(const TPiece& piece, TUnbiasedDraws* draws, char* const* outs, std::uint32_t count,
                      TShuffleWork* works) const;
    void KeepFixedBytes(char* out) const;

    std::uint32_t k_;
    // Each byte of the record: a letter's code 0..4 (a, c, g, t, u) or kKept for a byte kept in
    // place, with its case in case_.
    std::vector<std::uint8_t> codes_;
    std::vector<char> case_;
    std::vector<TPiece> pieces_;
    // Per vertex, local to its piece: its edges, how many of them go with each of the five
    // letters and the vertex that each letter leads to. Edges of one letter from one vertex are
    // alike, so a shuffle needs their counts alone: a uniform order of a vertex's edges is drawn
    // one edge at a time, each letter as likely as the edges of it still left.
    std::vector<std::uint32_t> degree_;
    std::vector<std::uint32_t> edges_;
    std::vector<std::uint32_t> next_;
};
