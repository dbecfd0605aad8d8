#include "engine/draw/markov_letters.h"

#include <algorithm>
#include <vector>

#include "engine/random/random_jump.h"

namespace {

std::uint32_t NextState(std::uint32_t state) {
    return state * TRandomSource::kMultiplier + TRandomSource::kIncrement;
}

std::uint32_t LetterFor(const std::array<std::uint64_t, 3>& bounds, std::uint32_t state) {
    const std::uint64_t s = state;
    return static_cast<std::uint32_t>(s >= bounds[0]) + static_cast<std::uint32_t>(s >= bounds[1]) +
           static_cast<std::uint32_t>(s >= bounds[2]);
}

// The context after one more letter drawn with the state `state`.
TChainContext Step(const TMarkovChain& chain, TChainContext context, std::uint32_t state) {
    const std::uint32_t order = chain.Order();
    const std::uint32_t letter = LetterFor(chain.Bounds(WordsShorterThan(context.Known) + context.Code), state);
    const std::uint32_t known = std::min(context.Known + 1, order);
    return {((context.Code << 2) | letter) & ((std::uint32_t{1} << (2 * known)) - 1), known};
}

// The stretch before the letter asked for that the contexts first go through together; four
// times as long at each try.
constexpr std::uint64_t kFirstStretch = 64;

} // namespace

TChainLetters ChainLetters(bool rna) {
    return {'a', 'c', 'g', rna ? 'u' : 't'};
}

void DrawChainLetters(const TMarkovChain& chain, const TChainLetters& letters, TChainContext& context,
                      TRandomSource& source, char* out, std::size_t count) {
    std::uint32_t state = source.State();
    std::size_t done = 0;
    // The record's first letters, each from the row of the letters before it.
    for (; done < count && context.Known < chain.Order(); ++done) {
        state = NextState(state);
        const TChainContext next = Step(chain, context, state);
        out[done] = letters[next.Code & 3];
        context = next;
    }
    // Then the rows of the K letters before each letter, a mask away from the code. The rows and
    // letters are held in locals: a store through a char pointer could change any member, and
    // every letter would load them again.
    const std::array<std::uint64_t, 3>* const rows = &chain.Bounds(WordsShorterThan(chain.Order()));
    const TChainLetters bytes = letters;
    const std::uint32_t mask = (std::uint32_t{1} << (2 * chain.Order())) - 1;
    std::uint32_t code = context.Code;
    for (; done < count; ++done) {
        state = NextState(state);
        const std::uint32_t letter = LetterFor(rows[code], state);
        out[done] = bytes[letter];
        code = ((code << 2) | letter) & mask;
    }
    context.Code = code;
    source.Seed(state);
}

TChainContext ChainContextAt(const TMarkovChain& chain, std::uint32_t recordState, std::uint64_t letter) {
    const std::uint32_t order = chain.Order();
    const std::uint32_t contexts = std::uint32_t{1} << (2 * order);
    // The tries together take no more steps than the letters before `letter`, drawn through.
    std::uint64_t spent = 0;
    std::vector<std::uint32_t> codes;
    // The step at which each context was last reached, so that each step keeps it once.
    std::vector<std::uint64_t> reached(contexts, 0);
    std::uint64_t step = 0;
    for (std::uint64_t stretch = kFirstStretch; stretch + order <= letter && spent < letter; stretch *= 4) {
        // From letter - stretch on, past the record's first letters, every context is one of
        // the whole contexts.
        std::uint64_t at = letter - stretch;
        std::uint32_t state = StateAfter(recordState, at);
        codes.resize(contexts);
        for (std::uint32_t code = 0; code < contexts; ++code)
            codes[code] = code;
        for (; at < letter && codes.size() > 1 && spent < letter; ++at) {
            state = NextState(state);
            spent += codes.size();
            ++step;
            std::size_t kept = 0;
            for (std::size_t i = 0; i < codes.size(); ++i) {
                const std::uint32_t next = Step(chain, {codes[i], order}, state).Code;
                if (reached[next] != step) {
                    reached[next] = step;
                    codes[kept++] = next;
                }
            }
            codes.resize(kept);
        }
        if (codes.size() == 1) {
            TChainContext context{codes.front(), order};
            for (; at < letter; ++at) {
                state = NextState(state);
                context = Step(chain, context, state);
            }
            return context;
        }
    }
    TChainContext context;
    std::uint32_t state = recordState;
    for (std::uint64_t at = 0; at < letter; ++at) {
        state = NextState(state);
        context = Step(chain, context, state);
    }
    return context;
}
