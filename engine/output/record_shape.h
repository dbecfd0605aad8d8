#pragma once

// The records of a run: how many there are, how long each one is and, for a shape taken from a
// genome's index, what each one is called. Every record takes DrawsPerRecord(length) draws, so
// a record's first state is the seed's after the draws of all the records before it; a shape
// keeps those counts as a prefix sum, so that a slice or a thread starts at any record with one
// jump (StateAfter) instead of a walk over the records before it.
//
// One value for both kinds of run: Uniform(length, count) stands for records all of one length
// and holds nothing per record (the layout numbers them); a named shape holds one prefix sum a
// record and the names in one block of bytes with where each ends: 16 bytes a record besides the
// names, so that an assembly of 3 million contigs takes about 50 MB and its names, not a
// string a name.
//
// Records are numbered from 1, as the run numbers them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The most records a shape holds: their numbers fit in 32 bits.
inline constexpr std::uint32_t kMostRecords = 4294967295u;

// Whether `name` may stand as a record's name in a header: not empty, and printable ASCII
// without a blank, so that the header's first word is the whole name, no reader splits it
// and the file stays 7-bit ASCII.
bool IsValidRecordName(std::string_view name);

// A run of gap letters (N) that a record keeps at its place: letters Begin..End-1 of record
// `Record`, counted from 0 within it.
struct TRecordGap {
    std::uint32_t Record = 0;
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;

    bool operator==(const TRecordGap&) const = default;
};

class TRecordShape {
public:
    // A named shape without records, to Add them to.
    TRecordShape() = default;

    // `count` records of `length` letters, without names.
    static TRecordShape Uniform(std::uint32_t length, std::uint32_t count);

    // Appends a record to a named shape, of at most kMostRecords; the caller checks the name
    // (IsValidRecordName) and, if it wants them, that names differ.
    void Add(std::string_view name, std::uint32_t length);

    std::uint32_t Count() const { return count_; }
    // Records have names: a shape built by Add. Uniform shapes have none.
    bool Named() const { return !uniform_; }
    // The one length of a Uniform shape; nothing for a named one, even when its records are all
    // of one length (their names still differ).
    std::optional<std::uint32_t> UniformLength() const;

    // Of record `number`, 1..Count().
    std::uint32_t Length(std::uint32_t number) const;
    // Of record `number`, 1..Count(); empty in a Uniform shape.
    std::string_view Name(std::uint32_t number) const;

    // The draws of the records before record `number`, 1..Count() + 1, modulo 2^64: a multiple
    // of the source's period, so that StateAfter of it lands where the records would leave it.
    std::uint64_t DrawsBefore(std::uint64_t number) const;
    // The draws of record `number`, its pool's and its letters'; DrawsPerRecord(0) for a number
    // past the last, which the rows of pools built ahead reach but never draw.
    std::uint64_t DrawsOf(std::uint64_t number) const;
    // The letters of the records before record `number`, 1..Count() + 1, modulo 2^64; Count() + 1
    // may be 2^32 for a Uniform shape of kMostRecords.
    std::uint64_t LettersBefore(std::uint64_t number) const;
    // The draws before record `number` as above, of records that take their letters' draws and
    // `besides` more each (a pool's, or none for a chain's letters), modulo 2^64.
    std::uint64_t DrawsBefore(std::uint64_t number, std::uint64_t besides) const;
    // The length of the longest record; 0 without records.
    std::uint32_t LongestLength() const;

    // Gives the named shape its gaps, in order of record and position, each within its record,
    // not empty and after the one before it in the same record; throws std::invalid_argument
    // otherwise. The records' letters are drawn as without them, and those of a gap are then
    // written as N: the letters around a gap, and every record's draws, stay those of the
    // shape without gaps.
    void SetGaps(std::vector<TRecordGap> gaps);
    // The gaps of record `number` in order; none for most shapes.
    std::span<const TRecordGap> Gaps(std::uint32_t number) const;
    // Every gap of the shape in order.
    const std::vector<TRecordGap>& AllGaps() const { return gaps_; }

    // The first record that takes a draw past the 2^32-th, from the seed at record 1's start:
    // from it on, records are made from draws that earlier ones used. Nothing when none does.
    std::optional<std::uint32_t> FirstReusingDraws() const;

    bool operator==(const TRecordShape&) const = default;

private:
    bool uniform_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t length_ = 0; // of a Uniform shape; the longest record of a named one
    // Of a named shape: the draws before record n at [n - 1], Count() + 1 of them, wrapping
    // modulo 2^64; a record's length is the difference of two, less its pool's draws.
    std::vector<std::uint64_t> drawsBefore_;
    // Of a named shape: the names one after the other, and where each one ends.
    std::string names_;
    std::vector<std::uint64_t> nameEnds_;
    // Of a named shape: 0 while no record reuses draws.
    std::uint32_t firstReusing_ = 0;
    std::vector<TRecordGap> gaps_;
};
