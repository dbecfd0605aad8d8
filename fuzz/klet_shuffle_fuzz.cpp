// The k-let shuffle on any bytes, any word length and window: every output is as long as its
// input, keeps every byte other than a, c, g, t and u and the case of every position, and each
// stretch between kept bytes and window cuts holds the same words of K letters as before.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/draw/klet_shuffle.h"
#include "fuzz/fuzz_input.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool IsLetter(char c) {
    return std::string_view("acgtuACGTU").find(c) != std::string_view::npos;
}

std::map<std::string, std::uint32_t> Words(std::string_view letters, std::uint32_t k) {
    std::map<std::string, std::uint32_t> words;
    std::string folded(letters);
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t i = 0; i + k <= folded.size(); ++i)
        ++words[folded.substr(i, k)];
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint32_t k = input.Byte() % kMaxShuffleK + 1;
    const std::uint64_t window = input.Byte() % 64;
    const std::uint32_t state = input.Word();
    std::string letters;
    // Each byte of the rest: mostly letters, so that graphs grow; the high bit keeps the byte.
    while (!input.AtEnd()) {
        const std::uint8_t byte = input.Byte();
        letters.push_back(byte & 0x80 ? static_cast<char>(byte & 0x7F) : "acgtuACGTUNn-acg"[byte & 15]);
    }
    const TKletShuffler shuffler(letters, {k, window});
    TShuffleWork work;
    std::string out(letters.size(), '\0');
    for (std::uint32_t shuffle = 0; shuffle < 3; ++shuffle) {
        shuffler.Shuffle(state + shuffle, out.data(), work);
        std::size_t start = 0;
        for (std::size_t i = 0; i <= letters.size(); ++i) {
            const bool cut = window != 0 && i % window == 0;
            if (i == letters.size() || !IsLetter(letters[i]) || cut) {
                Require(Words(std::string_view(out).substr(start, i - start), k) ==
                        Words(std::string_view(letters).substr(start, i - start), k));
                Require(out.compare(start, std::min<std::size_t>(k - 1, i - start), letters, start,
                                    std::min<std::size_t>(k - 1, i - start)) == 0);
                start = i + (i < letters.size() && !IsLetter(letters[i]) ? 1 : 0);
            }
            if (i == letters.size())
                break;
            Require(IsLetter(letters[i])
                        ? IsLetter(out[i]) && (std::islower(static_cast<unsigned char>(out[i])) != 0) ==
                                                  (std::islower(static_cast<unsigned char>(letters[i])) != 0)
                        : out[i] == letters[i]);
        }
    }
    return 0;
}
