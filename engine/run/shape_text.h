#pragma once

// The compact form of a named shape, for a run's report: a line "NAME<TAB>LENGTH<LF>" for each
// record in order, the length in decimal without leading zeros, the first two columns of the
// FASTA index that the shape would have. There is one such text for each shape, so that its
// SHA-256 names the shape, and the text reads back into the same shape: a report that holds it
// (or its hash beside it) makes the run again with nothing else. It takes about the bytes of
// the names and 12 more a record: a few kilobytes for a reference genome, about 70 MB for an
// assembly of 3 million contigs.
// A record with gaps (runs of N kept at their places) has a third column: its gaps as BEGIN-END
// pairs of letter positions from 0, END excluded, in order and apart, joined by commas, as in
// "chr1<TAB>5000<TAB>0-100,2300-2400". A shape without gaps has the same text as before gaps.

#include <string>
#include <string_view>
#include <vector>

#include "engine/output/record_shape.h"
#include "fields/errors.h"

// A text that is not the compact form of a shape; the message gives the line and says why.
class EShapeTextError : public EError {
public:
    using EError::EError;
};

// The compact form of a named shape; throws std::invalid_argument for a Uniform one, whose
// length and count say all.
std::string ShapeText(const TRecordShape& shape);

// The named shape whose compact form is `text`, exactly; throws EShapeTextError for a text that
// ShapeText would not write: a line without its tab or its line end, a name that
// IsValidRecordName refuses, a length outside 1..4294967295 or with a leading zero or a sign,
// more than kMostRecords lines.
TRecordShape ParseShapeText(std::string_view text);

// Reads the third column of record `record` of `length` letters into `gaps`; false for a column
// that ShapeText would not write.
bool ParseGapsColumn(std::string_view column, std::uint32_t record, std::uint32_t length,
                     std::vector<TRecordGap>& gaps);
