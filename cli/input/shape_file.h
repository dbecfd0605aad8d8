#pragma once

// The records' names and lengths for --shape FILE, read with htslib's reader: plain, gzip- or
// BGZF-compressed. What the file is comes from its first byte, not from its name:
// - ">" or "@": a FASTA or FASTQ file. Every record is named with its header's first word and
//   as long as the letters of its sequence (the bytes other than blanks and line ends, as
//   samtools faidx counts them); the sequence is counted as it streams by, never held, so that
//   a chromosome on one line takes no more memory than one on many.
// - anything else: a FASTA index (.fai) as samtools faidx writes it: a line a record of 5 or 6
//   tab-separated columns, its name, its length, its offset, the letters and the bytes of a
//   full line, and for FASTQ the offset of its quality; all of them numbers but the name. A
//   line longer than a longest name and its numbers could make it is refused as it is read.
//   A line of 2 columns, a name and a length, is taken too: the shape that a run's report keeps
//   beside it (shape_text.h), and the sizes files of genome browsers.
//   The runs of N (or n) in a FASTA record's letters are its gaps (TRecordShape::Gaps), at
//   their places; a read's N are calls of its read set, not gaps, and a .fai has none.
// Each record must have 1 to 4294967295 letters and a name that IsValidRecordName takes, no
// longer than kLongestRecordName, and no two records the same name.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/output/record_shape.h"
#include "fields/errors.h"

// A file that could not be read as a shape; the message names the file and, where it is in
// one, the line, and says why.
class EUnreadableShape : public EError {
public:
    using EError::EError;
};

// Far beyond the names of any assembly (an accession with its version is tens of bytes), and
// small enough that a file without line ends is refused at once instead of filling memory.
inline constexpr std::size_t kLongestRecordName = 4096;

// What a reader of a FASTA or FASTQ file's shape hands on besides, as it streams: the letters of
// each record, for counts of their own.
class TSequenceVisitor {
public:
    virtual ~TSequenceVisitor() = default;
    // The next letters of the record being read (its bytes other than blanks and controls), in
    // order; valid only during the call.
    virtual void Letters(std::string_view letters) = 0;
    // The record being read ends after the letters so far.
    virtual void RecordEnd() = 0;
};

// The shape of the file at `path`, with `visitor` told the letters of a FASTA or FASTQ file's
// records; throws EUnreadableShape.
TRecordShape ReadShapeFile(const std::string& path, TSequenceVisitor* visitor = nullptr);
