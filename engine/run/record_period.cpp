#include "engine/run/record_period.h"

#include <algorithm>
#include <bit>

#include "engine/run/batch_run.h"

namespace {

constexpr std::uint64_t kPeriod = std::uint64_t{1} << 32;

} // namespace

std::optional<std::uint32_t> FirstRecordReusingDraws(std::uint32_t length, std::uint32_t first, std::uint32_t last) {
    // Record k takes draws (k - 1) * draws up to k * draws - 1, counted from 0.
    const std::uint64_t reusing = kPeriod / DrawsPerRecord(length) + 1;
    if (first > last || last < reusing)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(first, reusing));
}

std::uint64_t RecordPeriod(std::uint32_t length) {
    // At least 100 draws and fewer than 2^33, so v is at most 32.
    const int v = std::countr_zero(DrawsPerRecord(length));
    return kPeriod >> std::min(v, 32);
}

std::optional<TRecordRepeat> FirstRepeatedRecord(std::uint32_t length, std::uint32_t first, std::uint32_t last) {
    const std::uint64_t period = RecordPeriod(length);
    const std::uint64_t record = std::max<std::uint64_t>(first, period + 1);
    if (first > last || record > last)
        return std::nullopt;
    return TRecordRepeat{static_cast<std::uint32_t>(record), static_cast<std::uint32_t>(record - period)};
}
