#include "engine/draw/sequence_generator.h"

#include "engine/draw/letter_draw.h"
#include "engine/draw/pool_within_limit.h"

// The draw area is never stored: slot r holds the remaining a's first, then the c's, the g's
// and the t's, so the letter in slot r follows from the four remaining numbers.
//
// A composition outside the limit reaches the pool only when the fields were edited during a
// run. The pool still takes exactly 100 draws and 100 letters, and no remaining number goes
// below zero: a sum above 100 (or a value above 100) simply gives a larger draw area, of which
// the first 100 letters drawn make the pool; a sum below 100 starts the remaining numbers
// again from the composition when they run out, so the pool repeats its proportions; a
// composition of all zeros has nothing to draw and gives t (or u) throughout.
TPool BuildPool(const TComposition& composition, bool rna, TRandomSource& source) {
    return BuildPoolWith(std::nullopt, composition, rna, source);
}

TPool BuildPoolWith(std::optional<TDrawPath> path, const TComposition& composition, bool rna, TRandomSource& source) {
    if (IsWithinLimit(composition))
        return BuildPoolWithinLimitWith(path ? *path : ActiveDrawPath(), composition, rna, source);
    const std::array<std::uint32_t, 4> initial{composition.a, composition.c, composition.g, composition.t};
    std::array<std::uint32_t, 4> remaining = initial;
    const std::array<char, 4> letters{'a', 'c', 'g', rna ? 'u' : 't'};
    TPool pool{};
    for (std::size_t position = 0; position < kPoolSize; ++position) {
        std::uint32_t total = remaining[0] + remaining[1] + remaining[2] + remaining[3];
        if (total == 0) {
            remaining = initial;
            total = remaining[0] + remaining[1] + remaining[2] + remaining[3];
        }
        const std::uint32_t r = source.Draw(total);
        std::size_t slot = 0;
        std::uint32_t below = remaining[0];
        while (slot < 3 && r >= below)
            below += remaining[++slot];
        pool[position] = letters[slot];
        if (remaining[slot] > 0)
            --remaining[slot];
    }
    return pool;
}

void DrawLetters(const TPool& pool, TRandomSource& source, char* out, std::size_t count) {
    DrawLettersWith(ActiveDrawPath(), pool, source, out, count);
}
