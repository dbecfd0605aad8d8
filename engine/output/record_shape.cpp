/*
 * Keeps the lengths, names and gaps of a run's records and answers how many draws or letters come
 * before any of them. A uniform shape computes its answers from one length and a count; a named
 * one reads them from the prefix sums and name ends that Add extends. Records go in before
 * SetGaps, which checks each gap against the lengths known by then.
 */
#include "engine/output/record_shape.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/vocabulary.h"

namespace {

constexpr std::uint64_t kPeriod = std::uint64_t{1} << 32;

} // namespace

bool IsValidRecordName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < '\x7f'; });
}

TRecordShape TRecordShape::Uniform(std::uint32_t length, std::uint32_t count) {
    TRecordShape shape;
    shape.uniform_ = true;
    shape.count_ = count;
    shape.length_ = length;
    return shape;
}

void TRecordShape::Add(std::string_view name, std::uint32_t length) {
    if (uniform_ || count_ == kMostRecords)
        throw std::length_error("a record added to a uniform or a full shape");
    // The leading 0 gives n records n + 1 sums, so that Length can subtract neighbours without a
    // special case for record 1.
    if (drawsBefore_.empty())
        drawsBefore_.push_back(0);
    const std::uint64_t end = drawsBefore_.back() + DrawsPerRecord(length);
    drawsBefore_.push_back(end);
    names_.append(name);
    nameEnds_.push_back(names_.size());
    ++count_;
    length_ = std::max(length_, length);
    // Until a record reuses draws the sum stays below 2^32 + 2^33: exact, without wrapping.
    if (firstReusing_ == 0 && end > kPeriod)
        firstReusing_ = count_;
}

std::optional<std::uint32_t> TRecordShape::UniformLength() const {
    if (!uniform_)
        return std::nullopt;
    return length_;
}

std::uint32_t TRecordShape::Length(std::uint32_t number) const {
    if (uniform_)
        return length_;
    // The difference is exact even where the sums have wrapped.
    return static_cast<std::uint32_t>(drawsBefore_[number] - drawsBefore_[number - 1] - kPoolSize);
}

std::string_view TRecordShape::Name(std::uint32_t number) const {
    if (uniform_)
        return {};
    // After "chr1" and "chrX" the ends are 4 and 8, so record 2 is bytes 4 to 7. The view points
    // into names_, and a later Add may move those bytes.
    const std::uint64_t begin = number == 1 ? 0 : nameEnds_[number - 2];
    return std::string_view(names_).substr(begin, nameEnds_[number - 1] - begin);
}

std::uint64_t TRecordShape::DrawsBefore(std::uint64_t number) const {
    if (uniform_)
        return (number - 1) * DrawsPerRecord(length_);
    return drawsBefore_.empty() ? 0 : drawsBefore_[number - 1];
}

std::uint64_t TRecordShape::DrawsOf(std::uint64_t number) const {
    // The number is compared in 64 bits, so one past a full shape's last record does not wrap to
    // 0.
    return number <= Count() ? DrawsPerRecord(Length(static_cast<std::uint32_t>(number))) : DrawsPerRecord(0);
}

std::uint64_t TRecordShape::LettersBefore(std::uint64_t number) const {
    // Each earlier record took kPoolSize draws for its pool; the rest were one a letter.
    return DrawsBefore(number) - (number - 1) * kPoolSize;
}

std::uint64_t TRecordShape::DrawsBefore(std::uint64_t number, std::uint64_t besides) const {
    return LettersBefore(number) + (number - 1) * besides;
}

std::uint32_t TRecordShape::LongestLength() const {
    // A uniform shape of no records still has its length set, hence the test of the count.
    return count_ == 0 ? 0 : length_;
}

std::optional<std::uint32_t> TRecordShape::FirstReusingDraws() const {
    // With 2^20 draws a record, 4096 records use up the period exactly, and record 4097 is the
    // first to reuse any.
    if (uniform_) {
        // Record k takes draws (k - 1) * draws up to k * draws - 1, counted from 0.
        const std::uint64_t reusing = kPeriod / DrawsPerRecord(length_) + 1;
        if (reusing > count_)
            return std::nullopt;
        return static_cast<std::uint32_t>(reusing);
    }
    if (firstReusing_ == 0)
        return std::nullopt;
    return firstReusing_;
}

void TRecordShape::SetGaps(std::vector<TRecordGap> gaps) {
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const TRecordGap& gap = gaps[i];
        // The record's number is tested before Length, which indexes the sums with it.
        if (gap.Record == 0 || gap.Record > count_ || uniform_ || gap.Begin >= gap.End || gap.End > Length(gap.Record))
            throw std::invalid_argument("a gap outside its record");
        // Gaps may touch but not overlap: after 5 to 10, one that begins at 10 passes and one at 9
        // throws.
        if (i > 0 &&
            (gaps[i - 1].Record > gap.Record || (gaps[i - 1].Record == gap.Record && gaps[i - 1].End > gap.Begin)))
            throw std::invalid_argument("gaps out of order");
    }
    // Stored only after every gap has passed, so a throw leaves the earlier gaps in place.
    gaps_ = std::move(gaps);
}

std::span<const TRecordGap> TRecordShape::Gaps(std::uint32_t number) const {
    if (gaps_.empty())
        return {};
    // The binary search relies on the order by record that SetGaps enforces; Begin and End play no
    // part in it.
    const auto [first, last] =
        std::equal_range(gaps_.begin(), gaps_.end(), TRecordGap{number, 0, 0},
                         [](const TRecordGap& a, const TRecordGap& b) { return a.Record < b.Record; });
    return {first, last};
}
