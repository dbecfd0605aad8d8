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
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/output/record_layout.h"
#include "engine/output/record_shape.h"

class TFastaIndex {
public:
    // `bgzf`: the output is BGZF, and has a .gzi index too. With a `shape`, the records are those
    // of the shape from `first` on, each with its own name and length (`length` is not read).
    TFastaIndex(TRecordLayout layout, std::uint32_t first, std::uint32_t count, std::uint32_t length, bool bgzf,
                std::shared_ptr<const TRecordShape> shape = nullptr);

    // A BGZF block of the output starts at these offsets (see TBgzfWriter::TBlockStart).
    void BlockStart(std::uint64_t compressedOffset, std::uint64_t uncompressedOffset);

    // The records indexed, and whether the output is BGZF, with a .gzi.
    std::uint32_t Records() const { return count_; }
    bool Bgzf() const { return bgzf_; }

    // The lines of the .fai file for the records from `from` on, at most `most` of them.
    std::string FaiLines(std::uint64_t from, std::uint64_t most) const;
    // The same, the first of them starting at the byte `start`, which is left after the last:
    // records of a shape are found without summing those before them anew.
    std::string FaiLinesFrom(std::uint64_t from, std::uint64_t most, std::uint64_t& start) const;
    // The bytes of the .gzi file.
    std::string GziBytes() const;

private:
    const TRecordLayout layout_;
    const std::uint32_t first_;
    const std::uint32_t count_;
    const std::uint32_t length_;
    const bool bgzf_;
    const std::shared_ptr<const TRecordShape> shape_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks_; // after the first
};
