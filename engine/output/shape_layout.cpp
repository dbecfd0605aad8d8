/*
 * Adds up the layout's record sizes over a shape's own lengths and names, giving a run's total or
 * the end of each record within it.
 */
#include "engine/output/shape_layout.h"

std::uint64_t ShapeRecordSize(const TRecordLayout& layout, const TRecordShape& shape, std::uint32_t number) {
    return layout.RecordSize(number, shape.Length(number), shape.Name(number));
}

std::vector<std::uint64_t> RecordEndOffsets(const TRecordLayout& layout, const TRecordShape& shape, std::uint32_t first,
                                            std::uint32_t count) {
    std::vector<std::uint64_t> ends;
    ends.reserve(count);
    std::uint64_t end = 0;
    // The counter has 64 bits because first + count can reach 2^32, which a 32-bit one would never
    // get to.
    for (std::uint64_t number = first; number < std::uint64_t{first} + count; ++number) {
        end += ShapeRecordSize(layout, shape, static_cast<std::uint32_t>(number));
        ends.push_back(end);
    }
    return ends;
}

std::uint64_t ShapeRunSize(const TRecordLayout& layout, const TRecordShape& shape, std::uint32_t first,
                           std::uint32_t count) {
    // Records of one length need no walk, since RunSize steps only through powers of ten. The
    // optional is tested, not the length, so a length of 0 comes here too.
    if (const auto length = shape.UniformLength())
        return layout.RunSize(first, count, *length);
    std::uint64_t size = 0;
    for (std::uint64_t number = first; number < std::uint64_t{first} + count; ++number)
        size += ShapeRecordSize(layout, shape, static_cast<std::uint32_t>(number));
    return size;
}
