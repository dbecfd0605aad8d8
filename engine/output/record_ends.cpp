/*
 * Works out how many whole records fit in a given number of bytes, and where the last of them
 * ends, then words the count for a message. One constructor fills a table of record sizes by digit
 * count; the other keeps a list of end offsets, and Within uses that list whenever it is set.
 */
#include "engine/output/record_ends.h"

#include <algorithm>
#include <string>
#include <utility>

TRecordEnds::TRecordEnds(const TRecordLayout& layout, std::uint32_t firstRecord, std::uint32_t count,
                         std::uint32_t length)
    : firstRecord_(firstRecord), count_(count) {
    std::uint32_t number = 1; // the least number of that many digits
    for (int digits = 1; digits <= 10; ++digits) {
        // At least 1, since Within divides by this size.
        recordSize_[digits] = std::max<std::uint64_t>(1, layout.RecordSize(number, length));
        // A further step after 1000000000 would overflow 32 bits.
        if (digits < 10)
            number *= 10;
    }
}

// count_ is declared before ends_, so the size is read before the pointer is moved from.
TRecordEnds::TRecordEnds(std::uint32_t firstRecord, std::shared_ptr<const std::vector<std::uint64_t>> ends)
    : firstRecord_(firstRecord), count_(static_cast<std::uint32_t>(ends->size())), ends_(std::move(ends)) {}

// Records of one digit count all have one size: whole groups at a time.
TWholeRecords TRecordEnds::Within(std::uint64_t size) const {
    TWholeRecords whole;
    if (ends_) {
        // An end equal to `size` counts as whole: ends 10, 20, 30 with size 20 give 2 records.
        const auto end = std::upper_bound(ends_->begin(), ends_->end(), size);
        whole.Count = static_cast<std::uint64_t>(end - ends_->begin());
        whole.End = whole.Count == 0 ? 0 : *(end - 1);
        return whole;
    }
    std::uint64_t number = firstRecord_;
    std::uint64_t left = count_;
    std::uint64_t least = 1;
    for (int digits = 1; digits <= 10 && left > 0; ++digits, least *= 10) {
        const std::uint64_t most = std::min<std::uint64_t>(least * 10 - 1, UINT32_MAX);
        if (number > most)
            continue;
        // Records 8 to 12 split into two of one digit and three of two digits; number 0 falls in
        // the first group.
        const std::uint64_t records = std::min(most - number + 1, left);
        // Cannot wrap below zero, as a group is added only when it fits whole.
        const std::uint64_t fit = (size - whole.End) / recordSize_[digits];
        if (fit < records) {
            whole.Count += fit;
            whole.End += fit * recordSize_[digits];
            return whole;
        }
        whole.Count += records;
        whole.End += records * recordSize_[digits];
        number += records;
        left -= records;
    }
    return whole;
}

std::string WholeRecordsText(std::uint64_t count, std::uint64_t first) {
    if (count == 0)
        return "; it holds no whole record";
    if (first <= 1)
        return count == 1 ? "; it holds the first whole record"
                          : "; it holds the first " + std::to_string(count) + " whole records";
    if (count == 1)
        return "; it holds 1 whole record, number " + std::to_string(first);
    return "; it holds " + std::to_string(count) + " whole records, numbers " + std::to_string(first) + " to " +
           std::to_string(first + count - 1);
}
