#include "engine/stage/huffman_lengths.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr unsigned kMostLimit = 16;
// A list of package-merge holds its leaves and packages; only the first 2n - 2 of them can ever
// be chosen, so longer lists are cut there.
constexpr std::size_t kMostItems = 2 * kMostCodeSymbols;

} // namespace

void LimitedCodeLengths(const std::uint32_t* counts, std::size_t symbols, unsigned limit, std::uint8_t* lengths) {
    // The used symbols by count, then by symbol: a key of count and symbol, sorted.
    std::array<std::uint64_t, kMostCodeSymbols> leaves;
    std::size_t n = 0;
    for (std::size_t s = 0; s < symbols; ++s) {
        lengths[s] = 0;
        if (counts[s] != 0)
            leaves[n++] = std::uint64_t{counts[s]} << 16 | s;
    }
    if (n == 0)
        return;
    if (n == 1) {
        lengths[leaves[0] & 0xffff] = 1;
        return;
    }
    std::sort(leaves.begin(), leaves.begin() + static_cast<std::ptrdiff_t>(n));
    const std::size_t chosen = 2 * n - 2;

    // Level 1 is the leaves alone; each level above merges the leaves with the packages (pairs)
    // of the level below. isPackage[level][i] says what item i of that level is.
    std::array<std::array<bool, kMostItems>, kMostLimit> isPackage;
    std::array<std::uint64_t, kMostItems> lists[2];
    std::array<std::uint64_t, kMostItems>* below = &lists[0];
    std::array<std::uint64_t, kMostItems>* merged = &lists[1];
    std::size_t belowSize = std::min(n, chosen);
    for (std::size_t i = 0; i < belowSize; ++i) {
        (*below)[i] = leaves[i] >> 16;
        isPackage[0][i] = false;
    }
    for (unsigned level = 1; level < limit; ++level) {
        const std::size_t packages = belowSize / 2;
        std::size_t leaf = 0;
        std::size_t package = 0;
        std::size_t size = 0;
        while (size < chosen && (leaf < n || package < packages)) {
            const std::uint64_t pair = package < packages ? (*below)[2 * package] + (*below)[2 * package + 1] : 0;
            const bool takePackage = leaf == n || (package < packages && pair < leaves[leaf] >> 16);
            isPackage[level][size] = takePackage;
            (*merged)[size++] = takePackage ? pair : leaves[leaf] >> 16;
            ++(takePackage ? package : leaf);
        }
        std::swap(below, merged);
        belowSize = size;
    }

    // The first 2n - 2 items of the top level are chosen; the packages among the chosen items of
    // a level choose twice as many items of the level below. Each chosen leaf adds a bit to its
    // symbol, and the chosen leaves of a level are always its smallest ones.
    std::size_t take = chosen;
    for (unsigned level = limit; level-- > 0;) {
        std::size_t packages = 0;
        for (std::size_t i = 0; i < take; ++i)
            packages += isPackage[level][i] ? 1u : 0u;
        for (std::size_t i = 0; i < take - packages; ++i)
            ++lengths[leaves[i] & 0xffff];
        take = 2 * packages;
    }
}
