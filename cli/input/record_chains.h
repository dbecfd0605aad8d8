#pragma once

// The chains of --like FILE --per-record: one Markov chain counted in each record of FILE, from
// that record's letters alone (kmer_counts.h, markov_chain.h), read through the shape's reader
// (shape_file.h), which gives the records' names and lengths in the same read. A record without
// a, c, g, t or u (all N) has no counts of its own and takes the chain counted in the whole file;
// a context that a record never shows falls back on its shorter ones, as any chain does.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/markov_chain.h"
#include "engine/output/record_shape.h"
#include "fields/errors.h"

// More chains than memory holds: the message says which order would fit.
class ETooManyRecordChains : public EError {
public:
    using EError::EError;
};

// The bytes that the chains of all records may take in all: the chain of order 8 of each of
// about 1000 records, of order 5 of each of 14000 and of order 2 of each of about a million.
inline constexpr std::uint64_t kMostRecordChainBytes = std::uint64_t{3} << 30;

// About what one chain of `order` takes in memory, its rows and what a draw looks up by them.
std::uint64_t RecordChainBytes(std::uint32_t order);

// The refusal of `records` chains of `order` past `mostBytes`, naming an order that fits.
std::string TooManyRecordsText(std::uint64_t records, std::uint32_t order, std::uint64_t mostBytes);

struct TRecordChains {
    // FILE's records' names and lengths, without gaps.
    TRecordShape Shape;
    // The chain of record k at [k - 1].
    std::vector<std::shared_ptr<const TMarkovChain>> Chains;
    // The words of order + 1 letters counted in record k at [k - 1], which tell how well they fill
    // its contexts.
    std::vector<std::uint64_t> Words;
};

// Counts the chain of `order` of each record of the FASTA or FASTQ file at `path`, `whole` for a
// record without letters, after a read that counts the records; throws EUnreadableShape when the file cannot be read as
// a shape, and ETooManyRecordChains when its records' chains of that order would take more than `mostBytes`.
TRecordChains CountRecordChains(const std::string& path, std::uint32_t order, std::shared_ptr<const TMarkovChain> whole,
                                std::uint64_t mostBytes = kMostRecordChainBytes);
