#pragma once

// The index files that samtools faidx writes for a FASTA file, made from what the run knows
// instead of by reading the file: NAME.fai, a line for every record (its name, its letters,
// where its first letter stands, the letters of a full line and the bytes of a full line with
// its end), and for BGZF output NAME.gzi, where each block after the first starts, compressed
// and uncompressed. Every layout of quilem-cli has lines of one width within a record, so
// faidx takes each of them; offsets are those of the file written, so the index of a slice
// describes the slice alone. For FASTQ it is the index of samtools fqidx, whose lines also say
// where each record's qualities start. The command line puts the files beside its output.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/output/record_layout.h"

class TFastaIndex {
public:
    // `bgzf`: the output is BGZF, and has a .gzi index too.
    TFastaIndex(TRecordLayout layout, std::uint32_t first, std::uint32_t count, std::uint32_t length, bool bgzf);

    // A BGZF block of the output starts at these offsets (see TBgzfWriter::TBlockStart).
    void BlockStart(std::uint64_t compressedOffset, std::uint64_t uncompressedOffset);

    // The records indexed, and whether the output is BGZF, with a .gzi.
    std::uint32_t Records() const { return count_; }
    bool Bgzf() const { return bgzf_; }

    // The lines of the .fai file for the records from `from` on, at most `most` of them.
    std::string FaiLines(std::uint64_t from, std::uint64_t most) const;
    // The bytes of the .gzi file.
    std::string GziBytes() const;

private:
    const TRecordLayout layout_;
    const std::uint32_t first_;
    const std::uint32_t count_;
    const std::uint32_t length_;
    const bool bgzf_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks_; // after the first
};
