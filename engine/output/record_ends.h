#pragma once

// Where the records of a run end in its bytes, for a run that failed: the file keeps only the
// records that reached it whole, and says how many.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/output/record_layout.h"

// The first `Count` records of a run, which end at the byte offset `End`.
struct TWholeRecords {
    std::uint64_t Count = 0;
    std::uint64_t End = 0;
};

class TRecordEnds {
public:
    // `count` records of `length` letters in `layout`, numbered from `firstRecord` (whose last
    // number fits in 32 bits), from the start of the bytes.
    TRecordEnds(const TRecordLayout& layout, std::uint32_t firstRecord, std::uint32_t count, std::uint32_t length);
    // Records of different lengths or names: where each one ends, in order, from the start of
    // the bytes (RecordEndOffsets in engine/output/shape_layout.h).
    TRecordEnds(std::uint32_t firstRecord, std::shared_ptr<const std::vector<std::uint64_t>> ends);

    // The records that end within the first `size` bytes.
    TWholeRecords Within(std::uint64_t size) const;
    std::uint32_t FirstRecord() const { return firstRecord_; }

private:
    // The size of a record whose number has d digits, 1..10.
    std::uint64_t recordSize_[11] = {};
    std::uint32_t firstRecord_;
    std::uint32_t count_;
    std::shared_ptr<const std::vector<std::uint64_t>> ends_; // of records of different sizes
};

// What a file cut back to its whole records holds, as its messages say it after the file's name
// and reason: "; it holds the first 10 whole records", "; it holds 3 whole records, numbers 5 to
// 7"; `first` is the number of the first of them (1 or 0 for the run's first).
std::string WholeRecordsText(std::uint64_t count, std::uint64_t first);
