#include "engine/draw/klet_shuffle.h"

#include <algorithm>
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

// Open addressing from a vertex's key to its number in its piece; cleared for each piece, at a
// cost of the piece's size.
class TVertexNumbers {
public:
    void Clear(std::uint64_t most) {
        std::uint64_t capacity = 16;
        while (capacity < 2 * most)
            capacity *= 2;
        keys_.assign(capacity, 0);
        ids_.resize(capacity);
        mask_ = capacity - 1;
        count_ = 0;
    }

    // The key's number, a new one in order of first appearance.
    std::uint32_t NumberOf(std::uint64_t key) {
        const std::uint64_t stored = key + 1;
        for (std::uint64_t slot = Mix(key) & mask_;; slot = (slot + 1) & mask_) {
            if (keys_[slot] == stored)
                return ids_[slot];
            if (keys_[slot] == 0) {
                keys_[slot] = stored;
                ids_[slot] = count_;
                return count_++;
            }
        }
    }

    std::uint32_t Count() const { return count_; }

private:
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> ids_;
    std::uint64_t mask_ = 0;
    std::uint32_t count_ = 0;
};

} // namespace

std::uint32_t ShuffleStreamState(std::uint32_t seed, std::uint64_t record, std::uint64_t shuffle) {
    return static_cast<std::uint32_t>(Mix(seed ^ Mix(record ^ Mix(shuffle))) >> 32);
}

TKletShuffler::TKletShuffler(std::string_view letters, TShuffleRules rules) : k_(rules.K) {
    if (rules.K == 0 || rules.K > kMaxShuffleK)
        throw EShuffleKRefused("The word length of a shuffle is 1 to " + std::to_string(kMaxShuffleK) + ", not " +
                               std::to_string(rules.K) + ".");
    codes_.resize(letters.size());
    case_.resize(letters.size());
    for (std::size_t i = 0; i < letters.size(); ++i) {
        codes_[i] = ShuffleCode(letters[i]);
        case_[i] = codes_[i] == kKept ? letters[i] : static_cast<char>(letters[i] >= 'a' ? 1 : 0);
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
    if (k_ == 1 || length <= k_) {
        pieces_.push_back(piece);
        return;
    }
    const std::uint8_t* codes = codes_.data() + start;
    const std::uint32_t edges = length - k_ + 1;
    std::uint64_t words = 1;
    for (std::uint32_t i = 1; i < k_ && words < edges + std::uint64_t{1}; ++i)
        words *= kLetters;
    TVertexNumbers numbers;
    numbers.Clear(std::min<std::uint64_t>(words, edges + std::uint64_t{1}));
    const std::uint64_t keyMask = (std::uint64_t{1} << (3 * (k_ - 1))) - 1;
    std::uint64_t key = 0;
    for (std::uint32_t i = 0; i + 1 < k_; ++i)
        key = (key << 3) | codes[i];
    // Pass one: number the vertices, count their edges, and find where each letter leads.
    piece.Vertex = next_.size() / kLetters;
    std::vector<std::uint32_t> degree;
    std::uint32_t from = numbers.NumberOf(key);
    piece.First = from;
    degree.push_back(0);
    next_.insert(next_.end(), kLetters, kNoVertex);
    for (std::uint32_t p = 0; p < edges; ++p) {
        const std::uint8_t letter = codes[p + k_ - 1];
        key = ((key << 3) | letter) & keyMask;
        const std::uint32_t to = numbers.NumberOf(key);
        if (to == degree.size()) {
            degree.push_back(0);
            next_.insert(next_.end(), kLetters, kNoVertex);
        }
        ++degree[from];
        next_[(piece.Vertex + from) * kLetters + letter] = to;
        from = to;
    }
    piece.Last = from;
    piece.Vertices = numbers.Count();
    // Pass two: the edges grouped by the vertex they leave, in the record's order, found by
    // walking the record through the letters' vertices.
    piece.Starts = edgeStart_.size();
    piece.Edge = edges_.size();
    std::vector<std::uint32_t> fill(piece.Vertices);
    std::uint32_t sum = 0;
    for (std::uint32_t v = 0; v < piece.Vertices; ++v) {
        edgeStart_.push_back(sum);
        fill[v] = sum;
        sum += degree[v];
    }
    edgeStart_.push_back(sum);
    edges_.resize(edges_.size() + edges);
    std::uint8_t* grouped = edges_.data() + piece.Edge;
    const std::uint32_t* next = next_.data() + piece.Vertex * kLetters;
    std::uint32_t at = piece.First;
    for (std::uint32_t p = 0; p < edges; ++p) {
        const std::uint8_t letter = codes[p + k_ - 1];
        grouped[fill[at]++] = letter;
        at = next[at * kLetters + letter];
    }
    pieces_.push_back(piece);
}

void TKletShuffler::Shuffle(std::uint32_t state, char* out, TShuffleWork& work) const {
    for (std::size_t i = 0; i < codes_.size(); ++i)
        out[i] = codes_[i] == kKept ? case_[i] : kLetterOf[static_cast<std::size_t>(case_[i])][codes_[i]];
    TUnbiasedDraws draws(state);
    for (const TPiece& piece : pieces_)
        ShufflePiece(piece, draws, out, work);
}

void TKletShuffler::ShufflePiece(const TPiece& piece, TUnbiasedDraws& draws, char* out, TShuffleWork& work) const {
    const std::uint8_t* codes = codes_.data() + piece.Start;
    const char* cases = case_.data() + piece.Start;
    char* place = out + piece.Start;
    if (k_ == 1) {
        work.Edges.assign(codes, codes + piece.Length);
        FisherYates(work.Edges.data(), piece.Length, draws);
        for (std::uint32_t i = 0; i < piece.Length; ++i)
            place[i] = kLetterOf[static_cast<std::size_t>(cases[i])][work.Edges[i]];
        return;
    }
    if (piece.Vertices == 0)
        return;
    const std::uint32_t vertices = piece.Vertices;
    const std::uint32_t edges = piece.Length - k_ + 1;
    const std::uint32_t* starts = edgeStart_.data() + piece.Starts;
    const std::uint32_t* next = next_.data() + piece.Vertex * kLetters;
    work.Edges.assign(edges_.begin() + static_cast<std::ptrdiff_t>(piece.Edge),
                      edges_.begin() + static_cast<std::ptrdiff_t>(piece.Edge + edges));
    std::uint8_t* grouped = work.Edges.data();
    // The tree of last exits towards the last vertex, by Wilson's loop-erased random walks: each
    // walk leaves a vertex by one of its edges chosen uniformly, the last choice standing.
    work.Choice.resize(vertices);
    work.InTree.assign(vertices, 0);
    work.InTree[piece.Last] = 1;
    for (std::uint32_t i = 0; i < vertices; ++i) {
        for (std::uint32_t u = i; !work.InTree[u];) {
            const std::uint32_t choice = draws.Below(starts[u + 1] - starts[u]);
            work.Choice[u] = choice;
            u = next[u * kLetters + grouped[starts[u] + choice]];
        }
        for (std::uint32_t u = i; !work.InTree[u];) {
            work.InTree[u] = 1;
            u = next[u * kLetters + grouped[starts[u] + work.Choice[u]]];
        }
    }
    // Each vertex's last exit goes last, the others before it in a uniform order.
    for (std::uint32_t u = 0; u < vertices; ++u) {
        std::uint8_t* own = grouped + starts[u];
        std::uint32_t count = starts[u + 1] - starts[u];
        if (u != piece.Last && count != 0) {
            std::swap(own[work.Choice[u]], own[count - 1]);
            --count;
        }
        FisherYates(own, count, draws);
    }
    // The path: from the first vertex, each vertex left by its next edge in turn.
    work.Cursor.assign(starts, starts + vertices);
    std::uint32_t at = piece.First;
    for (std::uint32_t p = 0; p < edges; ++p) {
        const std::uint8_t letter = grouped[work.Cursor[at]++];
        const std::uint32_t i = p + k_ - 1;
        place[i] = kLetterOf[static_cast<std::size_t>(cases[i])][letter];
        at = next[at * kLetters + letter];
    }
}
