#pragma once

// Counts the letters of a run as its bytes go out: each thread counts the part it drew, and the
// counts are added up as the parts are passed on, so the total is that of the bytes written,
// in order, also when the run fails. The bytes then go on to the stage after it (the BGZF
// writer), or straight to the output file.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/output/byte_stage.h"
#include "engine/output/record_layout.h"

class TLetterTally final : public TByteStage {
public:
    // The four letters a, c, g and t (u with `rna`) in the layout's case, in records of
    // `length` letters (whose FASTQ qualities may be one of them); `next` may be null.
    TLetterTally(const TRecordLayout& layout, bool rna, std::uint32_t length, TByteStage* next);

    std::unique_ptr<TWork> NewWork() override;
    void Prepare(TWork& work, std::uint64_t offset, std::string_view bytes) override;
    void Pass(TWork& work, TOutputFile& output) override;
    void Finish(TOutputFile& output) override;

    // For what a failed run left in its file: forgets the counts, and counts `bytes` of the run,
    // in order from its start, as the bytes that the file holds.
    void Recount();
    void Count(std::string_view bytes);

    // The run's headers hold names (a shape's): `name(i)` is that of its record i, from 0, of
    // `count`; the letters of the names, and their '>', are not counted as the records' either.
    using TRecordName = std::function<std::string_view(std::uint64_t index)>;
    void TakeOutNames(TRecordName name, std::uint64_t count);

    // The letters written so far, in the order a, c, g, t (or u); the headers' are not counted.
    std::array<std::uint64_t, 4> Letters() const;
    // The bytes passed on, before any compression.
    std::uint64_t Bytes() const { return bytes_; }

private:
    // And the byte that each record holds once: '>' that starts a header, or in FASTQ the
    // line end, four to a record, as '@' may be a quality.
    std::array<char, 5> letters_{};
    std::uint64_t marksPerRecord_ = 1;
    std::array<std::uint64_t, 4> prefixLetters_{}; // in each header, and its quality line
    TByteStage* const next_;
    std::array<std::uint64_t, 4> counts_{};
    std::uint64_t headers_ = 0;
    std::uint64_t bytes_ = 0;
    TRecordName name_;
    std::uint64_t names_ = 0;
};
