#include "engine/run/record_period.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

#include "engine/run/batch_run.h"

namespace {

constexpr std::uint64_t kPeriod = std::uint64_t{1} << 32;

} // namespace

std::optional<std::uint32_t> FirstRecordReusingDraws(std::uint32_t length, std::uint32_t first, std::uint32_t last) {
    return FirstRecordReusingDrawsOf(DrawsPerRecord(length), first, last);
}

std::uint64_t RecordPeriod(std::uint32_t length) {
    return RecordPeriodOf(DrawsPerRecord(length));
}

std::optional<TRecordRepeat> FirstRepeatedRecord(std::uint32_t length, std::uint32_t first, std::uint32_t last) {
    return FirstRepeatedRecordOf(DrawsPerRecord(length), first, last);
}

std::optional<std::uint32_t> FirstRecordReusingDrawsOf(std::uint64_t draws, std::uint32_t first, std::uint32_t last) {
    // Record k takes draws (k - 1) * draws up to k * draws - 1, counted from 0.
    const std::uint64_t reusing = kPeriod / draws + 1;
    if (first > last || last < reusing)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(first, reusing));
}

std::uint64_t RecordPeriodOf(std::uint64_t draws) {
    // At least 1 draw and fewer than 2^33, so v is at most 32.
    const int v = std::countr_zero(draws);
    return kPeriod >> std::min(v, 32);
}

std::optional<TRecordRepeat> FirstRepeatedRecordOf(std::uint64_t draws, std::uint32_t first, std::uint32_t last) {
    const std::uint64_t period = RecordPeriodOf(draws);
    const std::uint64_t record = std::max<std::uint64_t>(first, period + 1);
    if (first > last || record > last)
        return std::nullopt;
    return TRecordRepeat{static_cast<std::uint32_t>(record), static_cast<std::uint32_t>(record - period)};
}

std::optional<std::uint32_t> FirstRecordReusingDraws(const TRecordShape& shape, std::uint32_t first,
                                                     std::uint32_t last) {
    if (const auto length = shape.UniformLength())
        return FirstRecordReusingDraws(*length, first, last);
    const auto reusing = shape.FirstReusingDraws();
    if (first > last || !reusing || *reusing > last)
        return std::nullopt;
    return std::max(first, *reusing);
}

namespace {

// Every record up to the last, keyed by its length and its start state (the draws before it
// modulo 2^32): equal keys are equal records, and sorted by key and then by number, each
// record follows the nearest earlier one that it equals. `chain`: the records take their
// letters' draws alone, and those without letters are left out.
std::optional<TRecordRepeat> FirstEqualKeys(const TRecordShape& shape, std::uint32_t first, std::uint32_t last,
                                            bool chain) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
    keys.reserve(last);
    for (std::uint32_t number = 1;; ++number) {
        const std::uint64_t before = chain ? shape.LettersBefore(number) : shape.DrawsBefore(number);
        if (!chain || shape.Length(number) != 0)
            keys.emplace_back(std::uint64_t{shape.Length(number)} << 32 | before % kPeriod, number);
        if (number == last)
            break;
    }
    std::sort(keys.begin(), keys.end());
    std::optional<TRecordRepeat> repeat;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto [key, number] = keys[i];
        if (key == keys[i - 1].first && number >= first && (!repeat || number < repeat->Record))
            repeat = TRecordRepeat{number, keys[i - 1].second};
    }
    return repeat;
}

} // namespace

std::optional<TRecordRepeat> FirstRepeatedRecord(const TRecordShape& shape, std::uint32_t first, std::uint32_t last) {
    if (const auto length = shape.UniformLength())
        return FirstRepeatedRecord(*length, first, last);
    // A record that repeats an earlier one reuses draws, so most shapes stop here.
    if (!FirstRecordReusingDraws(shape, first, last))
        return std::nullopt;
    return FirstEqualKeys(shape, first, last, false);
}

std::optional<std::uint32_t> FirstRecordReusingChainDraws(const TRecordShape& shape, std::uint32_t first,
                                                          std::uint32_t last) {
    if (first > last)
        return std::nullopt;
    if (const auto length = shape.UniformLength()) {
        if (*length == 0)
            return std::nullopt;
        return FirstRecordReusingDrawsOf(ChainDrawsPerRecord(*length), first, last);
    }
    // The letters before a record only grow: the first record whose letters end past the
    // 2^32-th draw is found by halving.
    const auto reuses = [&shape](std::uint32_t number) {
        return shape.LettersBefore(number) + shape.Length(number) > kPeriod;
    };
    if (!reuses(last))
        return std::nullopt;
    std::uint32_t low = 1;
    std::uint32_t high = last;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (reuses(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return std::max(first, low);
}

std::optional<TRecordRepeat> FirstRepeatedChainRecord(const TRecordShape& shape, std::uint32_t first,
                                                      std::uint32_t last) {
    if (first > last)
        return std::nullopt;
    if (const auto length = shape.UniformLength()) {
        if (*length == 0)
            return std::nullopt;
        return FirstRepeatedRecordOf(ChainDrawsPerRecord(*length), first, last);
    }
    if (!FirstRecordReusingChainDraws(shape, first, last))
        return std::nullopt;
    return FirstEqualKeys(shape, first, last, true);
}
