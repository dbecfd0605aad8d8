#pragma once

// The letters of the desktop program's records: each record draws a pool of 100 letters of the
// composition, then each letter from the pool, so a record of L letters takes
// DrawsPerRecord(L) draws. A thread's fill builds the pools of the records that follow a row
// ahead (record_pools.h).

#include "engine/run/letter_source.h"
#include "engine/vocabulary.h"

class TPoolSource final : public TLetterSource {
public:
    // A composition that does not add up to 100 is drawn as BuildPool draws it; `rna`: u in
    // place of t.
    TPoolSource(const TComposition& composition, bool rna) : composition_(composition), rna_(rna) {}

    std::uint64_t DrawsOf(std::uint32_t length) const override { return DrawsPerRecord(length); }
    // One thread for every kRunBytesPerDefaultThread of the run (work_plan.h).
    std::uint32_t DefaultThreads(std::uint64_t runBytes) const override;
    std::unique_ptr<TLetterFill> NewFill(const TRecordStream& stream, std::optional<TDrawPath> path) const override;
    bool SameLetters(const TLetterSource& other) const override;

private:
    const TComposition composition_;
    const bool rna_;
};
