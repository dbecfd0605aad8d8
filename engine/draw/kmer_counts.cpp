#include "engine/draw/kmer_counts.h"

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
    starts_.assign(WordsShorterThan(order + 1) - 1, 0);
}

void TKmerCounts::Feed(std::string_view letters) {
    const std::uint32_t order = order_;
    const std::uint32_t mask = Mask(order + 1);
    std::uint32_t code = code_;
    std::uint32_t run = run_;
    for (const char letter : letters) {
        const std::uint8_t next = LetterCode(letter);
        if (next == kNoLetter) {
            code = 0;
            run = 0;
            continue;
        }
        code = ((code << 2) | next) & mask;
        if (run > order) {
            ++longest_[code];
        } else if (++run > order) {
            ++longest_[code];
        } else {
            ++starts_[WordsShorterThan(run) - 1 + code];
        }
    }
    code_ = code;
    run_ = run;
}

void TKmerCounts::EndRecord() {
    code_ = 0;
    run_ = 0;
}

std::vector<std::uint64_t> TKmerCounts::Words(std::uint32_t length) const {
    if (length < 1 || length > order_ + 1)
        throw std::logic_error("words longer than the counts keep");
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
    const auto first = starts_.begin() + WordsShorterThan(length) - 1;
    return std::vector<std::uint64_t>(first, first + (std::size_t{1} << (2 * length)));
}
