#pragma once

// The compact form of a named shape, for a run's report: a line "NAME<TAB>LENGTH<LF>" for each
// record in order, the length in decimal without leading zeros, the first two columns of the
// FASTA index that the shape would have. There is one such text for each shape, so that its
// SHA-256 names the shape, and the text reads back into the same shape: a report that holds it
// (or its hash beside it) makes the run again with nothing else. It takes about the bytes of
// the names and 12 more a record: a few kilobytes for a reference genome, about 70 MB for an
// assembly of 3 million contigs.

#include <string>
#include <string_view>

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
