/*
 * Counts byte values by handing the data to the loop of the given draw path, the portable one
 * where no vector case applies. The vector loops call back into this code: CountBytesPortable
 * counts their sample and their tail, and CountCandidates picks from the sample the values they
 * compare with.
 */
#include "engine/stage/byte_counts.h"

#include <algorithm>

#include "engine/stage/byte_count_kernels.h"

void CountBytesPortable(const unsigned char* data, std::size_t size, std::uint32_t* counts) {
    // Four tables, so that runs of one byte do not wait on the same counter.
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        ++tables[0][data[i]];
        ++tables[1][data[i + 1]];
        ++tables[2][data[i + 2]];
        ++tables[3][data[i + 3]];
    }
    for (; i < size; ++i)
        ++tables[0][data[i]];
    // Added, not assigned, since a vector loop calls this twice on the same array.
    for (std::size_t b = 0; b < 256; ++b)
        counts[b] += tables[0][b] + tables[1][b] + tables[2][b] + tables[3][b];
}

void CountCandidates(const std::uint32_t* counts, unsigned char* candidates) {
    // The inverted count lies above the byte, so ascending order puts larger counts first: 5 gives
    // 0xfffffffa, ahead of 0xfffffffc for 3. Values of count 0 fill any places left, still
    // distinct.
    std::array<std::uint64_t, 256> keys;
    // Most often first, then the smaller value.
    for (std::size_t b = 0; b < 256; ++b)
        keys[b] = std::uint64_t{~counts[b]} << 8 | b;
    std::partial_sort(keys.begin(), keys.begin() + kCountCandidates, keys.end());
    for (std::size_t k = 0; k < kCountCandidates; ++k)
        candidates[k] = static_cast<unsigned char>(keys[k] & 0xff);
}

TByteCounts CountBytes(std::string_view data, TDrawPath path) {
    TByteCounts counts{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    switch (path) {
#if QUILEM_X86_DRAWS
    case dpAvx512:
        CountBytesAvx512(bytes, data.size(), counts.data());
        return counts;
    case dpAvx2:
        CountBytesAvx2(bytes, data.size(), counts.data());
        return counts;
#endif
    default:
        break;
    }
    CountBytesPortable(bytes, data.size(), counts.data());
    return counts;
}

TByteCounts CountBytes(std::string_view data) {
    return CountBytes(data, ActiveDrawPath());
}
