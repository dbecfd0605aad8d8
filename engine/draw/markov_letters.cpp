#include "engine/draw/markov_letters.h"

#include <algorithm>
#include <vector>

#include "engine/random/random_jump.h"
#include "engine/vocabulary.h"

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

namespace {

// The whole contexts' rows and what a letter is written as, for the loops below.
struct TChainRows {
    const TMarkovChain::TCompactRow* Rows;
    TChainLetters Bytes;
    std::uint32_t Mask;
    // The chain's letter buckets (TMarkovChain::LetterBuckets), for the loops with Buckets.
    const std::uint8_t* Buckets = nullptr;
};

std::uint32_t LetterFor(const TMarkovChain::TCompactRow& row, std::uint32_t state) {
    return row.Zeros + static_cast<std::uint32_t>(state > row.Above[0]) +
           static_cast<std::uint32_t>(state > row.Above[1]) + static_cast<std::uint32_t>(state > row.Above[2]);
}

// One letter after `code` with the next state: its code, and the code after it. With Buckets,
// the letter of the state's bucket, and only in a bucket that a bound falls in the bounds'.
template <bool Buckets>
[[gnu::always_inline]] inline std::uint32_t StepCode(const TChainRows& rows, std::uint32_t& code, std::uint32_t state) {
    std::uint32_t letter;
    if constexpr (Buckets) {
        letter = rows.Buckets[(code << TMarkovChain::kBucketBits) | (state >> (32 - TMarkovChain::kBucketBits))];
        if (letter == TMarkovChain::kBoundaryBucket) [[unlikely]]
            letter = LetterFor(rows.Rows[code], state);
    } else {
        letter = LetterFor(rows.Rows[code], state);
    }
    code = ((code << 2) | letter) & rows.Mask;
    return letter;
}

// `steps` letters of each of Lanes stretches side by side, lane i writing at out + i * stride
// (Stride, when it is not 0), or nothing without Write: the letters of one stretch wait on each
// other, those of the others do not, so the processor overlaps them.
template <bool Buckets, std::size_t Lanes, bool Write, std::size_t Stride>
void DrawLanes(const TChainRows& rows, std::array<std::uint32_t, Lanes>& states,
               std::array<std::uint32_t, Lanes>& codes, char* out, std::size_t stride, std::size_t steps) {
    std::array<std::uint32_t, Lanes> state = states;
    std::array<std::uint32_t, Lanes> code = codes;
    const TChainRows local = rows;
    const std::size_t step = Stride != 0 ? Stride : stride;
    for (std::size_t t = 0; t < steps; ++t) {
#pragma GCC unroll 16
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            state[lane] = NextState(state[lane]);
            if constexpr (!Buckets)
                // The next letter's row is one of the four after this context, which share a
                // line of the caches (TMarkovChain::CompactRows): asked for now, the line comes
                // while this letter is drawn, rather than after it.
                __builtin_prefetch(&local.Rows[(code[lane] << 2) & local.Mask]);
            const std::uint32_t letter = StepCode<Buckets>(local, code[lane], state[lane]);
            if constexpr (Write)
                out[lane * step + t] = local.Bytes[letter];
        }
    }
    states = state;
    codes = code;
}

// The stretches that a long run of whole contexts is cut into, and the letters that each one
// but the first draws before its own from a guessed context: after that many, the guess has
// almost always come to the context that the letters before it leave.
constexpr std::size_t kLanes = 8;
constexpr std::size_t kStretch = 2048;
constexpr std::size_t LeadIn(std::uint32_t order) {
    return 16 + 4 * std::size_t{order};
}

// The `count` letters of whole contexts after `code` and the state `state`, one after the
// other; leaves the code and state after them.
template <bool Buckets>
void DrawOneByOne(const TChainRows& rows, std::uint32_t& code, std::uint32_t& state, char* out, std::size_t count) {
    const TChainRows local = rows;
    std::uint32_t c = code;
    std::uint32_t s = state;
    for (std::size_t i = 0; i < count; ++i) {
        s = NextState(s);
        out[i] = local.Bytes[StepCode<Buckets>(local, c, s)];
    }
    code = c;
    state = s;
}

// The same letters as DrawOneByOne, in kLanes stretches drawn side by side. Every stretch but the
// first starts from a guess, reached by drawing its lead-in from the first one's context; the
// stretch before it then tells the context it really starts from. Where the two differ, the
// stretch is drawn again from the right one, letter by letter, until its last `order` letters
// are those already written: from there on, the contexts and so the letters are the same. A
// chain that never forgets draws the stretch through again; the letters are right either way.
template <bool Buckets, std::size_t Stretch>
void DrawInLanes(const TChainRows& rows, std::uint32_t order, std::uint32_t& code, std::uint32_t& state, char* out,
                 std::size_t count) {
    const std::size_t lead = LeadIn(order);
    const std::size_t stretch = Stretch != 0 ? Stretch : count / kLanes;
    std::array<std::uint32_t, kLanes> starts{}; // the state before each stretch
    starts[0] = state;
    const TRandomJump jump = RandomJump(stretch);
    for (std::size_t lane = 1; lane < kLanes; ++lane)
        starts[lane] = jump.Apply(starts[lane - 1]);
    // The lead-ins of the stretches after the first, side by side.
    std::array<std::uint32_t, kLanes - 1> leadStates{};
    std::array<std::uint32_t, kLanes - 1> leadCodes{};
    const TRandomJump back = RandomJump(stretch - lead);
    for (std::size_t lane = 1; lane < kLanes; ++lane) {
        leadStates[lane - 1] = back.Apply(starts[lane - 1]);
        leadCodes[lane - 1] = code;
    }
    DrawLanes<Buckets, kLanes - 1, false, Stretch>(rows, leadStates, leadCodes, nullptr, stretch, lead);
    std::array<std::uint32_t, kLanes> states = starts;
    std::array<std::uint32_t, kLanes> codes{};
    codes[0] = code;
    for (std::size_t lane = 1; lane < kLanes; ++lane)
        codes[lane] = leadCodes[lane - 1];
    const std::array<std::uint32_t, kLanes> guesses = codes;
    DrawLanes<Buckets, kLanes, true, Stretch>(rows, states, codes, out, stretch, stretch);
    // The last stretch takes the letters that do not divide among them.
    DrawOneByOne<Buckets>(rows, codes[kLanes - 1], states[kLanes - 1], out + kLanes * stretch,
                          count - kLanes * stretch);

    for (std::size_t lane = 1; lane < kLanes; ++lane) {
        std::uint32_t right = codes[lane - 1];
        if (right == guesses[lane])
            continue;
        const std::size_t begin = lane * stretch;
        const std::size_t end = lane + 1 < kLanes ? begin + stretch : count;
        std::uint32_t s = starts[lane];
        std::size_t same = 0;
        std::size_t at = begin;
        for (; at < end && same < order; ++at) {
            s = NextState(s);
            const char byte = rows.Bytes[StepCode<Buckets>(rows, right, s)];
            if (out[at] == byte) {
                ++same;
            } else {
                same = 0;
                out[at] = byte;
            }
        }
        // Drawn through to its end without meeting: its context is the one drawn again.
        if (same < order)
            codes[lane] = right;
    }
    code = codes[kLanes - 1];
    state = states[kLanes - 1];
}

// Lanes pay for their lead-ins and the jumps to their starts from this many letters on.
constexpr std::size_t LeastLettersInLanes(std::uint32_t order) {
    return kLanes * 4 * LeadIn(order);
}

// Whether the four letters are written as four different bytes, which the lanes' check of the
// letters already written needs.
bool DistinctBytes(const TChainLetters& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (std::size_t j = i + 1; j < bytes.size(); ++j)
            if (bytes[i] == bytes[j])
                return false;
    return true;
}

} // namespace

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
    // Then the rows of the K letters before each letter, a mask away from the code.
    const TChainRows rows{chain.CompactRows(), letters, (std::uint32_t{1} << (2 * chain.Order())) - 1,
                          chain.LetterBuckets()};
    std::uint32_t code = context.Code;
    const auto draw = [&]<bool Buckets>() {
        if (DistinctBytes(letters)) {
            // Whole blocks of stretches of one length, which the loop then knows, and the rest
            // in stretches of their own length.
            for (; count - done >= kLanes * kStretch; done += kLanes * kStretch)
                DrawInLanes<Buckets, kStretch>(rows, chain.Order(), code, state, out + done, kLanes * kStretch);
            if (count - done >= LeastLettersInLanes(chain.Order())) {
                DrawInLanes<Buckets, 0>(rows, chain.Order(), code, state, out + done, count - done);
                done = count;
            }
        }
        DrawOneByOne<Buckets>(rows, code, state, out + done, count - done);
    };
    if (rows.Buckets != nullptr)
        draw.template operator()<true>();
    else
        draw.template operator()<false>();
    context.Code = code;
    source.Seed(state);
}

void DrawChainRecords(const TMarkovChain& chain, const TChainLetters& letters, TRandomSource& source,
                      std::uint32_t length, std::size_t count, char* out) {
    const std::uint32_t order = chain.Order();
    const TRandomJump jump = RandomJump(ChainDrawsPerRecord(length));
    std::uint32_t state = source.State();
    std::size_t record = 0;
    for (; count - record >= kLanes; record += kLanes) {
        std::array<std::uint32_t, kLanes> states{};
        std::array<std::uint32_t, kLanes> codes{};
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            states[lane] = state;
            state = jump.Apply(state);
        }
        char* const at = out + record * length;
        // The first letters, from the rows of the shorter contexts, which every lane
        // reaches at the same letter.
        const std::uint32_t first = std::min(order, length);
        for (std::uint32_t t = 0; t < first; ++t)
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                states[lane] = NextState(states[lane]);
                codes[lane] = Step(chain, {codes[lane], t}, states[lane]).Code;
                at[lane * length + t] = letters[codes[lane] & 3];
            }
        const TChainRows rows{chain.CompactRows(), letters, (std::uint32_t{1} << (2 * order)) - 1,
                              chain.LetterBuckets()};
        if (rows.Buckets != nullptr)
            DrawLanes<true, kLanes, true, 0>(rows, states, codes, at + first, length, length - first);
        else
            DrawLanes<false, kLanes, true, 0>(rows, states, codes, at + first, length, length - first);
    }
    for (; record < count; ++record) {
        source.Seed(state);
        TChainContext context;
        DrawChainLetters(chain, letters, context, source, out + record * length, length);
        state = source.State();
    }
    source.Seed(state);
}

TChainContext ChainContextAt(const TMarkovChain& chain, std::uint32_t recordState, std::uint64_t letter) {
    const std::uint32_t order = chain.Order();
    const std::uint32_t contexts = std::uint32_t{1} << (2 * order);
    // The tries together take no more steps than the letters before `letter`, drawn through.
    std::uint64_t spent = 0;
    std::vector<std::uint32_t> codes;
    codes.reserve(contexts);
    // The step at which each context was last reached, so that each step keeps it once.
    std::vector<std::uint64_t> reached(contexts, 0);
    // The whole contexts' rows in 32-bit words, as the letters are drawn from them.
    const TMarkovChain::TCompactRow* const rows = chain.CompactRows();
    const std::uint32_t mask = contexts - 1;
    std::uint64_t step = 0;
    for (std::uint64_t stretch = kFirstStretch; stretch + order <= letter && spent < letter; stretch *= 4) {
        // From letter - stretch on, past the record's first letters, every context is one of
        // the whole contexts.
        std::uint64_t at = letter - stretch;
        std::uint32_t state = StateAfter(recordState, at);
        codes.clear();
        if (contexts == 1) {
            codes.push_back(0);
        } else {
            // The first step, from every context, the most of them by far: the four contexts
            // that differ only in their oldest letter go to contexts that differ only in their
            // newest, so no two such groups meet, and each keeps its own distinct ones in
            // place of marking all contexts as reached.
            state = NextState(state);
            spent += contexts;
            ++at;
            const std::uint32_t groups = contexts / 4;
            for (std::uint32_t rest = 0; rest < groups; ++rest) {
                unsigned drawn = 0;
                for (std::uint32_t oldest = 0; oldest < 4; ++oldest) {
                    const std::uint32_t next = LetterFor(rows[oldest * groups + rest], state);
                    if ((drawn & (1u << next)) == 0) {
                        drawn |= 1u << next;
                        codes.push_back((rest << 2) | next);
                    }
                }
            }
        }
        for (; at < letter && codes.size() > 1 && spent < letter; ++at) {
            state = NextState(state);
            spent += codes.size();
            ++step;
            std::size_t kept = 0;
            for (std::size_t i = 0; i < codes.size(); ++i) {
                const std::uint32_t next = ((codes[i] << 2) | LetterFor(rows[codes[i]], state)) & mask;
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
