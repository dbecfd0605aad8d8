#pragma once

// The records of a shape being read, by their names, so that the reader of --shape
// (shape_file.h) refuses a name that an earlier record has as it reads it: in a time that grows
// with the records and not with their square, and before the rest of the file is read.
//
// An open-addressed table of record numbers, at most half full: 8 to 16 bytes a record beside
// the shape's own, with a part of each name's hash kept beside its number, so that a probe
// compares names only when those agree. The names hash with the standard library's hash, which
// is quick, and for the numbered names of assemblies (scaffold_1, scaffold_2, ...) leaves
// neighbours near one another in the table; but its collisions can be made for any seed, so a
// run of probes far longer than chance gives moves the table to a keyed hash, a polynomial over
// the prime 2^61 - 1 at a point drawn for each table, for which two names of up to L bytes
// collide with a chance of some L in 2^61, whatever the file. For one thread.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/output/record_shape.h"

class TRecordNameTable {
public:
    // The quick hash of a name; a test gives one that collides.
    using THash = std::uint64_t (*)(std::string_view name);
    static std::uint64_t StandardHash(std::string_view name);

    // A run of probes this long comes by chance, in a table at most half full, about once in
    // e^(256 (ln 2 - 1/2)), 10^21, searches; it moves the table to the keyed hash. Before it does,
    // names made to collide cost some 256 probes each.
    static constexpr std::size_t kLongestRun = 256;

    explicit TRecordNameTable(THash hash = StandardHash);

    // The number of the record of `shape` named `name`; 0 when none is.
    std::uint32_t Find(const TRecordShape& shape, std::string_view name);
    // Takes record `number` of `shape`, the last one, whose name no record before it has.
    void Insert(const TRecordShape& shape, std::uint32_t number);

    // Whether the table has moved to the keyed hash.
    bool Keyed() const { return keyed_; }

private:
    struct TSlot {
        std::uint32_t Number = 0; // 0: empty
        std::uint32_t Tag = 0;    // the hash's low half
    };

    std::uint64_t Hash(std::string_view name) const;
    std::uint64_t KeyedHash(std::string_view name) const;
    std::size_t Mask() const { return slots_.size() - 1; }
    // Places record `number` by `hash`: false when its run of probes is too long.
    bool Place(std::uint64_t hash, std::uint32_t number);
    // Makes the table 2^bits slots and places the records 1 to `count` of `shape` in it anew.
    void Rebuild(const TRecordShape& shape, std::uint32_t count, unsigned bits);

    const THash hash_;
    const std::uint64_t point_; // of the keyed hash
    bool keyed_ = false;
    std::vector<TSlot> slots_; // 2^bits_ of them
    unsigned bits_ = 0;
};
