#include "engine/draw/kmer_counts.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr auto kLetterCodes = [] {
    std::array<std::uint8_t, 256> codes{};
    codes.fill(kNoLetter);
    const char* const letters[4] = {"aA", "cC", "gG", "tTuU"};
    for (std::uint8_t code = 0; code < 4; ++code)
        for (const char* letter = letters[code]; *letter != '\0'; ++letter)
            codes[static_cast<unsigned char>(*letter)] = code;
    return codes;
}();

std::uint32_t Mask(std::uint32_t length) {
    return (std::uint32_t{1} << (2 * length)) - 1;
}

} // namespace

std::uint8_t LetterCode(char letter) {
    return kLetterCodes[static_cast<unsigned char>(letter)];
}

TKmerCounts::TKmerCounts(std::uint32_t order) : order_(order) {
    if (order > kMaxMarkovOrder)
        throw EMarkovOrderRefused("the order must lie in 0.." + std::to_string(kMaxMarkovOrder) + ", not " +
                                  std::to_string(order));
    longest_.assign(std::size_t{1} << (2 * (order + 1)), 0);
    pending_.reserve(kPendingBytes);
    starts_.assign(WordsShorterThan(order + 1) - 1, 0);
}

namespace {

// Where the counting stands: the code of the last letters of the run and how many letters it has
// had, up to the order + 1.
struct TFeedState {
    std::uint32_t Code = 0;
    std::uint32_t Run = 0;
};

// The parts that a long feed is counted in side by side: the code of each letter waits on the
// one before it, those of the other parts do not.
constexpr std::size_t kFeedParts = 4;
// Parts pay for finding where they start from this many letters each on.
constexpr std::size_t kLeastFeedPart = 4096;

} // namespace

void TKmerCounts::Feed(std::string_view letters) {
    if (pending_.size() + letters.size() > kPendingBytes)
        CountPending();
    if (letters.size() >= kPendingBytes)
        Count(letters);
    else
        pending_.append(letters);
}

void TKmerCounts::CountPending() const {
    Count(pending_);
    pending_.clear();
}

void TKmerCounts::Count(std::string_view letters) const {
    const std::uint32_t order = order_;
    const std::uint32_t mask = Mask(order + 1);
    std::uint64_t* const longest = longest_.data();
    std::uint64_t* const starts = starts_.data();
    // One letter counted after `state`.
    const auto count = [&](TFeedState& state, char letter) {
        const std::uint8_t next = LetterCode(letter);
        if (next == kNoLetter) [[unlikely]] {
            state = {};
            return;
        }
        state.Code = ((state.Code << 2) | next) & mask;
        // Laid out so that a letter inside a run, nearly every one, takes no jump.
        if (state.Run > order) [[likely]] {
            ++longest[state.Code];
        } else if (++state.Run > order) {
            ++longest[state.Code];
        } else {
            ++starts[WordsShorterThan(state.Run) - 1 + state.Code];
        }
    };
    const std::size_t size = letters.size();
    TFeedState first{code_, run_};
    if (size < kFeedParts * kLeastFeedPart) {
        for (const char letter : letters)
            count(first, letter);
        code_ = first.Code;
        run_ = first.Run;
        return;
    }
    // Each part after the first starts where the order + 1 letters before it leave the count,
    // whatever came before them: the letters after the last byte that broke the run, or all of
    // them.
    const std::size_t part = size / kFeedParts;
    std::array<TFeedState, kFeedParts> states{};
    states[0] = first;
    for (std::size_t p = 1; p < kFeedParts; ++p) {
        TFeedState state;
        for (std::size_t at = p * part - (order + 1); at < p * part; ++at) {
            const std::uint8_t next = LetterCode(letters[at]);
            state = next == kNoLetter
                        ? TFeedState{}
                        : TFeedState{((state.Code << 2) | next) & mask, std::min(state.Run + 1, order + 1)};
        }
        states[p] = state;
    }
    for (std::size_t i = 0; i < part; ++i)
        for (std::size_t p = 0; p < kFeedParts; ++p)
            count(states[p], letters[p * part + i]);
    // The last part takes the letters that do not divide among them.
    for (std::size_t at = kFeedParts * part; at < size; ++at)
        count(states[kFeedParts - 1], letters[at]);
    code_ = states[kFeedParts - 1].Code;
    run_ = states[kFeedParts - 1].Run;
}

void TKmerCounts::EndRecord() {
    // A byte that is no letter breaks the context as the end of a record does.
    Feed("\n");
}

std::vector<std::uint64_t> TKmerCounts::Words(std::uint32_t length) const {
    if (length < 1 || length > order_ + 1)
        throw std::logic_error("words longer than the counts keep");
    CountPending();
    std::vector<std::uint64_t> words = longest_;
    // A word of one letter fewer ends each longer word, or else opened a run.
    for (std::uint32_t shorter = order_; shorter >= length && shorter != 0; --shorter) {
        std::vector<std::uint64_t> counts(RunStarts(shorter));
        for (std::uint32_t word = 0; word < words.size(); ++word)
            counts[word & Mask(shorter)] += words[word];
        words = std::move(counts);
    }
    return words;
}

std::vector<std::uint64_t> TKmerCounts::RunStarts(std::uint32_t length) const {
    if (length < 1 || length > order_)
        throw std::logic_error("run starts longer than the counts keep");
    CountPending();
    const auto first = starts_.begin() + WordsShorterThan(length) - 1;
    return std::vector<std::uint64_t>(first, first + (std::size_t{1} << (2 * length)));
}
