#include "engine/draw/klet_shuffle.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

constexpr std::uint8_t kKept = 0xFF;
constexpr std::uint32_t kLetters = 5;
constexpr std::uint32_t kNoVertex = 0xFFFFFFFFu;
constexpr char kLetterOf[2][kLetters] = {{'A', 'C', 'G', 'T', 'U'}, {'a', 'c', 'g', 't', 'u'}};

std::uint8_t ShuffleCode(char byte) {
    switch (byte) {
    case 'a':
    case 'A':
        return 0;
    case 'c':
    case 'C':
        return 1;
    case 'g':
    case 'G':
        return 2;
    case 't':
    case 'T':
        return 3;
    case 'u':
    case 'U':
        return 4;
    default:
        return kKept;
    }
}

std::uint64_t Mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// Shuffles `count` bytes in place, every order equally likely.
template <typename TByte> void FisherYates(TByte* bytes, std::uint32_t count, TUnbiasedDraws& draws) {
    for (std::uint32_t i = count; i > 1; --i)
        std::swap(bytes[i - 1], bytes[draws.Below(i)]);
}

// From a vertex's key to its number in its piece, in order of first appearance. Keys of up to
// kDenseBits bits index a table whose entries carry the piece they were set in, so that a new
// piece clears nothing; longer keys go by open addressing, cleared for each piece at a cost of
// the piece's size. One for each thread, kept from piece to piece.
class TVertexNumbers {
public:
    static constexpr std::uint32_t kDenseBits = 15;

    void Clear(std::uint64_t most, std::uint32_t keyBits) {
        count_ = 0;
        dense_ = keyBits <= kDenseBits;
        if (dense_) {
            if (stamps_.size() < (std::size_t{1} << keyBits)) {
                stamps_.assign(std::size_t{1} << kDenseBits, 0);
                ids_.resize(stamps_.size());
                stamp_ = 0;
            }
            if (++stamp_ == 0) {
                std::fill(stamps_.begin(), stamps_.end(), 0);
                stamp_ = 1;
            }
            return;
        }
        std::uint64_t capacity = 16;
        while (capacity < 2 * most)
            capacity *= 2;
        keys_.assign(capacity, 0);
        slotIds_.resize(capacity);
        mask_ = capacity - 1;
    }

    std::uint32_t NumberOf(std::uint64_t key) {
        if (dense_) {
            if (stamps_[key] != stamp_) {
                stamps_[key] = stamp_;
                ids_[key] = count_++;
            }
            return ids_[key];
        }
        const std::uint64_t stored = key + 1;
        for (std::uint64_t slot = Mix(key) & mask_;; slot = (slot + 1) & mask_) {
            if (keys_[slot] == stored)
                return slotIds_[slot];
            if (keys_[slot] == 0) {
                keys_[slot] = stored;
                slotIds_[slot] = count_;
                return count_++;
            }
        }
    }

    std::uint32_t Count() const { return count_; }

private:
    bool dense_ = false;
    std::vector<std::uint32_t> stamps_;
    std::vector<std::uint32_t> ids_;
    std::uint32_t stamp_ = 0;
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> slotIds_;
    std::uint64_t mask_ = 0;
    std::uint32_t count_ = 0;
};

} // namespace

std::uint32_t ShuffleStreamState(std::uint32_t seed, std::uint64_t record, std::uint64_t shuffle) {
    return static_cast<std::uint32_t>(Mix(seed ^ Mix(record ^ Mix(shuffle))) >> 32);
}

TKletShuffler::TKletShuffler(std::string_view letters, TShuffleRules rules) : k_(rules.K) {
    Reset(letters, rules);
}

void TKletShuffler::Reset(std::string_view letters, TShuffleRules rules) {
    codes_.clear();
    case_.clear();
    pieces_.clear();
    degree_.clear();
    edges_.clear();
    next_.clear();
    if (rules.K == 0 || rules.K > kMaxShuffleK)
        throw EShuffleKRefused("The word length of a shuffle is 1 to " + std::to_string(kMaxShuffleK) + ", not " +
                               std::to_string(rules.K) + ".");
    k_ = rules.K;
    // Each byte's code and case from a table, as a record may have billions.
    static const auto kCodes = [] {
        std::array<std::uint8_t, 256> codes{};
        for (std::size_t byte = 0; byte < codes.size(); ++byte)
            codes[byte] = ShuffleCode(static_cast<char>(byte));
        return codes;
    }();
    codes_.resize(letters.size());
    case_.resize(letters.size());
    std::uint8_t* codes = codes_.data();
    char* cases = case_.data();
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char byte = letters[i];
        const std::uint8_t code = kCodes[static_cast<unsigned char>(byte)];
        codes[i] = code;
        cases[i] = code == kKept ? byte : static_cast<char>(byte >= 'a' ? 1 : 0);
    }
    // The pieces: stretches of letters, cut at every kept byte and every window's end.
    std::uint64_t start = 0;
    for (std::uint64_t i = 0; i <= codes_.size(); ++i) {
        const bool windowEnds = rules.Window != 0 && i % rules.Window == 0;
        if (i == codes_.size() || codes_[i] == kKept || windowEnds) {
            if (i > start)
                AddPiece(start, static_cast<std::uint32_t>(i - start));
            start = i + (i < codes_.size() && codes_[i] == kKept ? 1 : 0);
        }
    }
}

void TKletShuffler::AddPiece(std::uint64_t start, std::uint32_t length) {
    TPiece piece;
    piece.Start = start;
    piece.Length = length;
    if (length <= k_) {
        pieces_.push_back(piece);
        return;
    }
    const std::uint8_t* codes = codes_.data() + start;
    if (k_ == 1) {
        // One vertex, every letter an edge of it back to itself.
        piece.Vertex = degree_.size();
        piece.Vertices = 1;
        degree_.push_back(length);
        edges_.insert(edges_.end(), kLetters, 0);
        next_.insert(next_.end(), kLetters, 0);
        for (std::uint32_t i = 0; i < length; ++i)
            ++edges_[piece.Vertex * kLetters + codes[i]];
        pieces_.push_back(piece);
        return;
    }
    const std::uint32_t edges = length - k_ + 1;
    std::uint64_t words = 1;
    for (std::uint32_t i = 1; i < k_ && words < edges + std::uint64_t{1}; ++i)
        words *= kLetters;
    thread_local TVertexNumbers numbers;
    numbers.Clear(std::min<std::uint64_t>(words, edges + std::uint64_t{1}), 3 * (k_ - 1));
    const std::uint64_t keyMask = (std::uint64_t{1} << (3 * (k_ - 1))) - 1;
    std::uint64_t key = 0;
    for (std::uint32_t i = 0; i + 1 < k_; ++i)
        key = (key << 3) | codes[i];
    // Number the vertices in order of first appearance, count each one's edges by letter, and
    // find where each letter leads.
    piece.Vertex = degree_.size();
    const auto add = [this] {
        degree_.push_back(0);
        edges_.insert(edges_.end(), kLetters, 0);
        next_.insert(next_.end(), kLetters, kNoVertex);
    };
    std::uint32_t from = numbers.NumberOf(key);
    piece.First = from;
    add();
    // The piece's own rows, found again only when a new vertex moves them.
    std::uint32_t vertices = 1;
    std::uint32_t* degree = degree_.data() + piece.Vertex;
    std::uint32_t* counts = edges_.data() + piece.Vertex * kLetters;
    std::uint32_t* next = next_.data() + piece.Vertex * kLetters;
    for (std::uint32_t p = 0; p < edges; ++p) {
        const std::uint8_t letter = codes[p + k_ - 1];
        key = ((key << 3) | letter) & keyMask;
        const std::uint32_t to = numbers.NumberOf(key);
        if (to == vertices) {
            add();
            ++vertices;
            degree = degree_.data() + piece.Vertex;
            counts = edges_.data() + piece.Vertex * kLetters;
            next = next_.data() + piece.Vertex * kLetters;
        }
        ++degree[from];
        ++counts[std::size_t{from} * kLetters + letter];
        next[std::size_t{from} * kLetters + letter] = to;
        from = to;
    }
    piece.Last = from;
    piece.Vertices = numbers.Count();
    pieces_.push_back(piece);
}

namespace {

// A letter at random among `total` edges of which `left[c]` are of letter c.
// Without a branch on the letter, which no processor could foresee.
inline std::uint8_t PickLetter(const std::uint32_t* left, std::uint32_t total, TUnbiasedDraws& draws) {
    const std::uint32_t drawn = draws.Below(total);
    const std::uint32_t a = left[0];
    const std::uint32_t c = a + left[1];
    const std::uint32_t g = c + left[2];
    const std::uint32_t t = g + left[3];
    return static_cast<std::uint8_t>((drawn >= a) + (drawn >= c) + (drawn >= g) + (drawn >= t));
}

} // namespace

void TKletShuffler::KeepFixedBytes(char* out) const {
    // The bytes that stay as they are: those kept in place, the pieces with one order, and the
    // first K - 1 letters of the others; the walks write the rest.
    const auto keep = [&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t i = from; i < to; ++i)
            out[i] = codes_[i] == kKept ? case_[i] : kLetterOf[static_cast<std::size_t>(case_[i])][codes_[i]];
    };
    std::uint64_t kept = 0;
    for (const TPiece& piece : pieces_) {
        keep(kept, piece.Start);
        const std::uint64_t end = piece.Start + piece.Length;
        keep(piece.Start, piece.Vertices == 0 ? end : piece.Start + (k_ - 1));
        kept = end;
    }
    keep(kept, codes_.size());
}

void TKletShuffler::Shuffle(std::uint32_t state, char* out, TShuffleWork& work) const {
    ShuffleSeveral(&state, &out, 1, &work);
}

static_assert(TKletShuffler::kShuffleLanes == 4, "the lanes' draws and walks are spelt out for four");

void TKletShuffler::ShuffleSeveral(const std::uint32_t* states, char* const* outs, std::uint32_t count,
                                   TShuffleWork* works) const {
    for (std::uint32_t at = 0; at < count; at += kShuffleLanes) {
        const std::uint32_t lanes = std::min(kShuffleLanes, count - at);
        std::array<TUnbiasedDraws, kShuffleLanes> draws{TUnbiasedDraws(0), TUnbiasedDraws(0), TUnbiasedDraws(0),
                                                        TUnbiasedDraws(0)};
        for (std::uint32_t lane = 0; lane < lanes; ++lane) {
            KeepFixedBytes(outs[at + lane]);
            draws[lane] = TUnbiasedDraws(states[at + lane]);
        }
        for (const TPiece& piece : pieces_)
            ShufflePiece(piece, draws.data(), outs + at, lanes, works + at);
    }
}

namespace {

// One shuffle's walk along a piece's path: where it stands, its draws and the counts it has left.
struct TWalkLane {
    TUnbiasedDraws Draws{0};
    std::uint32_t At = 0;
    std::uint32_t* Left = nullptr;
    std::uint32_t* Total = nullptr;
    const std::uint8_t* Tree = nullptr;
    char* Place = nullptr;
};

// The letter of a walk's next edge out of the vertex it stands on: the vertex's last exit, the
// edge of the tree, once its other edges are spent, and before that one of those drawn uniformly.
inline std::uint8_t LeaveVertex(TWalkLane& w) {
    const std::uint32_t at = w.At;
    if (w.Total[at] == 0)
        return w.Tree[at];
    const std::uint8_t letter = PickLetter(w.Left + std::size_t{at} * kLetters, w.Total[at]--, w.Draws);
    --w.Left[std::size_t{at} * kLetters + letter];
    return letter;
}

// The paths of kLanes shuffles of one piece, a step of each in turn: the steps of one path hang
// on each other (its next vertex is known only once its letter is drawn), those of two paths do
// not, so the processor runs the lanes' steps at once. The lanes live in registers meanwhile.
template <std::uint32_t kLanes>
void WalkPaths(TWalkLane* lanes, const std::uint32_t* next, const char* cases, std::uint32_t k, std::uint32_t edges) {
    std::array<TWalkLane, kLanes> walk;
    std::copy(lanes, lanes + kLanes, walk.begin());
    for (std::uint32_t p = 0; p < edges; ++p) {
        const std::uint32_t i = p + k - 1;
        const char* letters = kLetterOf[static_cast<std::size_t>(cases[i])];
        for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
            TWalkLane& w = walk[lane];
            const std::uint32_t at = w.At;
            const std::uint8_t letter = LeaveVertex(w);
            w.Place[i] = letters[letter];
            w.At = next[at * kLetters + letter];
        }
    }
    std::copy(walk.begin(), walk.end(), lanes);
}

// A shuffle's walk along a piece of `vertices` vertices made ready: the tree of last exits
// towards the last vertex, by Wilson's loop-erased random walks (each walk leaves a vertex by one
// of its edges chosen uniformly, the last choice standing), and the counts of the edges left to
// take in a uniform order before each vertex's last exit. work.Left and work.Total hold the
// piece's counts.
TWalkLane PrepareWalk(const std::uint32_t* counts, const std::uint32_t* degree, const std::uint32_t* next,
                      std::uint32_t vertices, std::uint32_t first, std::uint32_t last, TUnbiasedDraws draws,
                      char* place, TShuffleWork& work) {
    std::uint32_t* left = work.Left.data();
    std::uint32_t* total = work.Total.data();
    work.Tree.resize(vertices);
    work.InTree.assign(vertices, 0);
    std::uint8_t* tree = work.Tree.data();
    std::uint8_t* inTree = work.InTree.data();
    inTree[last] = 1;
    for (std::uint32_t i = 0; i < vertices; ++i) {
        for (std::uint32_t u = i; !inTree[u];) {
            tree[u] = PickLetter(counts + std::size_t{u} * kLetters, degree[u], draws);
            u = next[u * kLetters + tree[u]];
        }
        for (std::uint32_t u = i; !inTree[u];) {
            inTree[u] = 1;
            u = next[u * kLetters + tree[u]];
        }
    }
    // Each vertex's last exit is kept for its last visit; the others come in a uniform order.
    for (std::uint32_t u = 0; u < vertices; ++u)
        if (u != last) {
            --left[std::size_t{u} * kLetters + tree[u]];
            --total[u];
        }
    return TWalkLane{draws, first, left, total, tree, place};
}

// One shuffle's walk of a record of its own: the steps of WalkPaths, with the record's own graph
// and cases, from position At on.
struct TRecordWalk {
    TWalkLane Walk;
    const std::uint32_t* Next = nullptr;
    const char* Cases = nullptr;
    std::uint32_t At = 0;
};

// `steps` steps of each of kLanes walks of different records, a step of each in turn, as
// WalkPaths goes for shuffles of one record.
template <std::uint32_t kLanes> void WalkRecords(TRecordWalk* lanes, std::uint32_t steps) {
    std::array<TRecordWalk, kLanes> walk;
    std::copy(lanes, lanes + kLanes, walk.begin());
    for (std::uint32_t p = 0; p < steps; ++p) {
        for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
            TRecordWalk& r = walk[lane];
            TWalkLane& w = r.Walk;
            const std::uint32_t at = w.At;
            const std::uint8_t letter = LeaveVertex(w);
            w.Place[r.At] = kLetterOf[static_cast<std::size_t>(r.Cases[r.At])][letter];
            ++r.At;
            w.At = r.Next[at * kLetters + letter];
        }
    }
    std::copy(walk.begin(), walk.end(), lanes);
}

} // namespace

void TKletShuffler::ShufflePiece(const TPiece& piece, TUnbiasedDraws* draws, char* const* outs, std::uint32_t count,
                                 TShuffleWork* works) const {
    if (piece.Vertices == 0)
        return;
    const char* cases = case_.data() + piece.Start;
    const std::uint32_t vertices = piece.Vertices;
    const std::uint32_t* degree = degree_.data() + piece.Vertex;
    const std::uint32_t* counts = edges_.data() + piece.Vertex * kLetters;
    const std::uint32_t* next = next_.data() + piece.Vertex * kLetters;
    std::array<TWalkLane, TKletShuffler::kShuffleLanes> lanes;
    for (std::uint32_t lane = 0; lane < count; ++lane) {
        TShuffleWork& work = works[lane];
        char* place = outs[lane] + piece.Start;
        work.Left.assign(counts, counts + std::size_t{vertices} * kLetters);
        work.Total.assign(degree, degree + vertices);
        std::uint32_t* left = work.Left.data();
        std::uint32_t* total = work.Total.data();
        if (k_ == 1) {
            for (std::uint32_t i = 0; i < piece.Length; ++i) {
                const std::uint8_t letter = PickLetter(left, total[0]--, draws[lane]);
                --left[letter];
                place[i] = kLetterOf[static_cast<std::size_t>(cases[i])][letter];
            }
            continue;
        }
        lanes[lane] = PrepareWalk(counts, degree, next, vertices, piece.First, piece.Last, draws[lane], place, work);
    }
    if (k_ == 1)
        return;
    // The paths: from the first vertex, each vertex left by an edge drawn among those it has left.
    const std::uint32_t edges = piece.Length - k_ + 1;
    switch (count) {
    case 1:
        WalkPaths<1>(lanes.data(), next, cases, k_, edges);
        break;
    case 2:
        WalkPaths<2>(lanes.data(), next, cases, k_, edges);
        break;
    case 3:
        WalkPaths<3>(lanes.data(), next, cases, k_, edges);
        break;
    default:
        WalkPaths<4>(lanes.data(), next, cases, k_, edges);
        break;
    }
    for (std::uint32_t lane = 0; lane < count; ++lane)
        draws[lane] = lanes[lane].Draws;
}

void TKletShuffler::ShuffleRecords(const TKletShuffler* const* records, const std::uint32_t* states, char* const* outs,
                                   std::uint32_t count, TShuffleWork* works) {
    for (std::uint32_t at = 0; at < count; at += kShuffleLanes) {
        const std::uint32_t group = std::min(kShuffleLanes, count - at);
        // Side by side go the records of one piece with a graph, as short records of plain
        // letters are; any other goes alone, as Shuffle makes it.
        std::array<TRecordWalk, kShuffleLanes> walks;
        std::array<std::uint32_t, kShuffleLanes> steps{};
        std::uint32_t lanes = 0;
        for (std::uint32_t i = at; i < at + group; ++i) {
            const TKletShuffler& record = *records[i];
            if (record.k_ == 1 || record.pieces_.size() != 1 || record.pieces_[0].Vertices == 0) {
                record.Shuffle(states[i], outs[i], works[i]);
                continue;
            }
            record.KeepFixedBytes(outs[i]);
            const TPiece& piece = record.pieces_[0];
            const std::uint32_t* degree = record.degree_.data() + piece.Vertex;
            const std::uint32_t* counts = record.edges_.data() + piece.Vertex * kLetters;
            const std::uint32_t* next = record.next_.data() + piece.Vertex * kLetters;
            TShuffleWork& work = works[i];
            work.Left.assign(counts, counts + std::size_t{piece.Vertices} * kLetters);
            work.Total.assign(degree, degree + piece.Vertices);
            walks[lanes] = TRecordWalk{PrepareWalk(counts, degree, next, piece.Vertices, piece.First, piece.Last,
                                                   TUnbiasedDraws(states[i]), outs[i] + piece.Start, work),
                                       next, record.case_.data() + piece.Start, record.k_ - 1};
            steps[lanes] = piece.Length - record.k_ + 1;
            ++lanes;
        }
        if (lanes == 0)
            continue;
        // As many steps of each as the shortest has side by side, then the rest of each alone.
        const std::uint32_t common = *std::min_element(steps.begin(), steps.begin() + lanes);
        switch (lanes) {
        case 1:
            WalkRecords<1>(walks.data(), common);
            break;
        case 2:
            WalkRecords<2>(walks.data(), common);
            break;
        case 3:
            WalkRecords<3>(walks.data(), common);
            break;
        default:
            WalkRecords<4>(walks.data(), common);
            break;
        }
        for (std::uint32_t lane = 0; lane < lanes; ++lane)
            WalkRecords<1>(walks.data() + lane, steps[lane] - common);
    }
}
