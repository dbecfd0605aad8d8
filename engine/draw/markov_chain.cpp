#include "engine/draw/markov_chain.h"

#include <stdexcept>
#include <utility>

namespace {

// floor(part * 2^32 / whole) for part <= whole, whole > 0, exactly for any 64-bit counts: the
// 32 bits of the quotient by long division, whose remainder never overflows.
std::uint64_t StepsOf(std::uint64_t part, std::uint64_t whole) {
    if (part == whole)
        return kChainSteps;
    // Counts below 2^32, every file's but the largest, shifted up still fit a 64-bit word:
    // one division, where the long division's 32 rounds each take a branch that no processor
    // can foresee (a chain of order 8 has 87,381 rows of three).
    if (whole < kChainSteps)
        return (part << 32) / whole;
    std::uint64_t quotient = 0;
    std::uint64_t remainder = part; // below whole
    for (int bit = 0; bit < 32; ++bit) {
        quotient <<= 1;
        if (remainder >= whole - remainder) {
            remainder -= whole - remainder;
            quotient |= 1;
        } else {
            remainder <<= 1;
        }
    }
    return quotient;
}

std::array<std::uint64_t, 3> BoundsOf(const TChainRow& row) {
    return {row[0], row[0] + row[1], row[0] + row[1] + row[2]};
}

} // namespace

TMarkovChain::TMarkovChain(std::uint32_t order, std::vector<std::array<std::uint64_t, 3>> bounds)
    : order_(order), bounds_(std::move(bounds)) {
    const std::uint32_t wholeContexts = std::uint32_t{1} << (2 * order_);
    compact_.resize(wholeContexts);
    for (std::uint32_t code = 0; code < wholeContexts; ++code) {
        TCompactRow& row = compact_[code];
        row.Zeros = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const std::uint64_t bound = bounds_[WordsShorterThan(order_) + code][i];
            row.Zeros += bound == 0 ? 1 : 0;
            row.Above[i] = bound == 0 || bound >= kChainSteps ? 0xffffffffu : static_cast<std::uint32_t>(bound - 1);
        }
    }
    if (order_ > kMostBucketOrder)
        return;
    // A bucket's letter is the one at both its ends, since a higher state never draws a lower
    // letter; where they differ, a bound falls inside it.
    const std::uint32_t contexts = std::uint32_t{1} << (2 * order_);
    const std::array<std::uint64_t, 3>* const rows = &bounds_[WordsShorterThan(order_)];
    buckets_.resize(std::size_t{contexts} << kBucketBits);
    for (std::uint32_t code = 0; code < contexts; ++code) {
        const std::array<std::uint64_t, 3>& row = rows[code];
        const auto letter = [&row](std::uint64_t state) {
            return static_cast<std::uint8_t>((state >= row[0] ? 1 : 0) + (state >= row[1] ? 1 : 0) +
                                             (state >= row[2] ? 1 : 0));
        };
        for (std::uint32_t bucket = 0; bucket < (1u << kBucketBits); ++bucket) {
            const std::uint64_t low = std::uint64_t{bucket} << (32 - kBucketBits);
            const std::uint64_t high = low + (std::uint64_t{1} << (32 - kBucketBits)) - 1;
            const std::uint8_t first = letter(low);
            buckets_[(std::size_t{code} << kBucketBits) | bucket] = first == letter(high) ? first : kBoundaryBucket;
        }
    }
}

TMarkovChain TMarkovChain::FromCounts(const TKmerCounts& counts) {
    const std::uint32_t order = counts.Order();
    std::vector<std::array<std::uint64_t, 3>> bounds(ChainRows(order));
    for (std::uint32_t length = 0; length <= order; ++length) {
        // The words of one letter more, each a context and the letter after it.
        const std::vector<std::uint64_t> words = counts.Words(length + 1);
        const std::uint32_t contexts = std::uint32_t{1} << (2 * length);
        for (std::uint32_t context = 0; context < contexts; ++context) {
            const std::uint64_t* const after = &words[std::size_t{context} * 4];
            const std::uint64_t whole = after[0] + after[1] + after[2] + after[3];
            std::array<std::uint64_t, 3>& row = bounds[WordsShorterThan(length) + context];
            if (whole == 0 && length == 0)
                throw EEmptyCounts("none of the letters a, c, g, t and u");
            if (whole == 0) {
                row = bounds[WordsShorterThan(length - 1) + (context & (contexts / 4 - 1))];
                continue;
            }
            row = {StepsOf(after[0], whole), StepsOf(after[0] + after[1], whole),
                   StepsOf(after[0] + after[1] + after[2], whole)};
        }
    }
    return TMarkovChain(order, std::move(bounds));
}

TMarkovChain TMarkovChain::FromRows(std::uint32_t order, const std::vector<TChainRow>& rows) {
    if (order > kMaxMarkovOrder || rows.size() != ChainRows(order))
        throw std::logic_error("a chain's rows do not fit its order");
    std::vector<std::array<std::uint64_t, 3>> bounds;
    bounds.reserve(rows.size());
    for (const TChainRow& row : rows) {
        if (row[0] + row[1] + row[2] + row[3] != kChainSteps)
            throw std::logic_error("a chain's row does not add up to its steps");
        bounds.push_back(BoundsOf(row));
    }
    return TMarkovChain(order, std::move(bounds));
}

TChainRow TMarkovChain::Row(std::uint32_t length, std::uint32_t context) const {
    const std::array<std::uint64_t, 3>& bound = bounds_[WordsShorterThan(length) + context];
    return {bound[0], bound[1] - bound[0], bound[2] - bound[1], kChainSteps - bound[2]};
}

std::vector<TChainRow> TMarkovChain::Rows() const {
    std::vector<TChainRow> rows;
    rows.reserve(bounds_.size());
    for (std::uint32_t length = 0; length <= order_; ++length)
        for (std::uint32_t context = 0; context < (std::uint32_t{1} << (2 * length)); ++context)
            rows.push_back(Row(length, context));
    return rows;
}
