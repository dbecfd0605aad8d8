#pragma once

// Writes one record whose sequence is drawn from the pool as it is written, so that a record
// of any length needs no memory of its own: the letters go straight into the output file's
// buffer in pieces.
//
// The outcome is that of building the whole sequence first and writing the record after it:
// the same bytes, the same draws in the same order, `notify` after every 1000th letter, and on
// a failed write step the rest of the letters are still drawn before the step's EInOutError is
// thrown. When the file is bound, opened or closed by someone else inside `notify`, the record
// is written again from its header against the file as it now is, with exactly the letters
// that were drawn for it so far (drawn again from copies of the states they came from, whatever
// was drawn from the source in between), as if it had all been written after the notification.

#include <cstdint>
#include <functional>

#include "engine/draw/sequence_generator.h"
#include "engine/output/output_file.h"
#include "engine/random/random_source.h"

void WriteGeneratedRecord(TOutputFile& output, std::uint16_t number, const TPool& pool, std::uint32_t length,
                          TRandomSource& source, const std::function<void()>& notify);
