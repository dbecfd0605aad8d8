#pragma once

// The bytes of a run of records of different lengths (record_shape.h) in a layout: what the
// layout's RunSize and RecordSize say of records of one length, record by record, each under
// its own name.

#include <cstdint>
#include <vector>

#include "engine/output/record_layout.h"
#include "engine/output/record_shape.h"

// The bytes of record `number` of `shape` in `layout`.
std::uint64_t ShapeRecordSize(const TRecordLayout& layout, const TRecordShape& shape, std::uint32_t number);

// Where each of the records first..first+count-1 of `shape` ends in the run's bytes, in order:
// 8 bytes a record.
std::vector<std::uint64_t> RecordEndOffsets(const TRecordLayout& layout, const TRecordShape& shape, std::uint32_t first,
                                            std::uint32_t count);

// The bytes of the records first..first+count-1 of `shape` in `layout`, as the layout's RunSize
// says of a Uniform shape's.
std::uint64_t ShapeRunSize(const TRecordLayout& layout, const TRecordShape& shape, std::uint32_t first,
                           std::uint32_t count);
