#pragma once

// What a run's letters are drawn from, behind one interface, so that the batch run, the threaded
// run and the work plan never ask which kind they have: the pools of a composition
// (pool_source.h), a Markov chain (chain_source.h), and whatever comes next.
//
// A run's records are those of a stream that starts at a seed. A source says how many draws a
// record of a length takes and where each record starts (RecordState); by default the records
// follow one another in one stream, record k starting after the draws of the records before it,
// so that any record's start is one jump (StateAfter) away and a slice or a thread starts
// anywhere without drawing what comes before. A source whose records take a number of draws not
// known in advance gives each record a state of its own instead, from the seed and the record's
// number, and its fill seeds every record from it.
//
// A fill (TLetterFill) lays a record's letters into a record buffer, whole or a piece of them; a
// run makes one for each thread, as a fill keeps what a thread reuses from record to record (the
// pools built a row ahead).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/draw/draw_path.h"
#include "engine/output/record_buffer.h"
#include "engine/output/record_shape.h"

// The records that a run draws from: those of `Shape`, every Step-th one of the stream that
// starts at `Seed`, from its record Offset + 1 on (record k of the run is record
// (k - 1) * Step + Offset + 1 of the stream; Step 2 writes one mate of each pair, Offset 0 the
// first mates and 1 the second). Step is 1 and Offset 0 for a named shape.
struct TRecordStream {
    std::uint32_t Seed = 0;
    const TRecordShape* Shape = nullptr; // never null; the caller keeps it for the stream's use
    std::uint32_t Step = 1;
    std::uint32_t Offset = 0; // less than Step
};

class TLetterFill {
public:
    virtual ~TLetterFill() = default;
    // Appends the records number..number+count-1 of the stream whole, each under its shape's
    // name and with its quality line in FASTQ, each from its own start.
    virtual void AppendRecords(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t count) = 0;
    // The same for one record, calling `lettersMade` after every kNotifyEvery letters of it;
    // its length.
    virtual std::uint32_t AppendRecord(TRecordBuffer& buffer, std::uint32_t number,
                                       const std::function<void()>& lettersMade) = 0;
    // Appends the letters begin..end-1 of record `number`, with its header when `begin` is 0 and
    // its end when `end` is its length (record_buffer.h); not its qualities.
    virtual void AppendPiece(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t begin, std::uint32_t end) = 0;
};

class TLetterSource {
public:
    virtual ~TLetterSource() = default;

    // The draws that a record of `length` letters takes from the stream.
    virtual std::uint64_t DrawsOf(std::uint32_t length) const = 0;
    // The draws of the stream's records before record `number` of the run (1 up to the shape's
    // Count() + 1), modulo 2^64, a multiple of the source's period: the records' DrawsOf, of
    // every Step-th record from the Offset-th on.
    virtual std::uint64_t DrawsBefore(const TRecordStream& stream, std::uint64_t number) const;
    // The state at the start of record `number` (as above): StateAfter(Seed, DrawsBefore) for
    // records that follow one another in the stream.
    virtual std::uint32_t RecordState(const TRecordStream& stream, std::uint64_t number) const;
    // Whether the records follow one another in the one stream from the seed, so that the
    // source's period repeats them where record_period.h says; not for a source whose records
    // start from states of their own.
    virtual bool SharesOneStream() const { return true; }
    // The threads of a run of `runBytes` bytes when the user names none.
    virtual std::uint32_t DefaultThreads(std::uint64_t runBytes) const = 0;
    // A fill for one thread, on `path` (none: the path that BuildPool and DrawLetters take),
    // for the records of `stream`, which the caller keeps for the fill's life.
    virtual std::unique_ptr<TLetterFill> NewFill(const TRecordStream& stream, std::optional<TDrawPath> path) const = 0;
    // Whether `other` draws the same letters from the same states: a source of the same kind
    // with the same values, so that a run made again from its record is the same run.
    virtual bool SameLetters(const TLetterSource& other) const = 0;
};
