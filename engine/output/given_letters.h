#pragma once

// Letters that a run is given rather than draws from its source: each record's letters come
// from elsewhere (a shuffle of a file's record) and take no draw of the run's source, so a record
// stands on its own and any piece of it can be laid out on any thread.

#include <cstdint>

class TGivenLetters {
public:
    virtual ~TGivenLetters() = default;

    // Writes letters begin..end-1 of record `number` (as the run numbers its records) to `out`,
    // in their own case. Called from several threads at once, for records and pieces in any
    // order; may throw, which fails the run.
    virtual void Fill(std::uint32_t number, std::uint32_t begin, std::uint32_t end, char* out) = 0;
};
