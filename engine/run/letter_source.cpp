#include "engine/run/letter_source.h"

#include "engine/random/random_jump.h"

namespace {

constexpr std::uint64_t kPeriod = std::uint64_t{1} << 32;

} // namespace

std::uint64_t TLetterSource::DrawsBefore(const TRecordStream& stream, std::uint64_t number) const {
    const TRecordShape& shape = *stream.Shape;
    // Of a named shape the records' lengths differ; a Uniform one's may be past 2^32 records
    // of the stream with a step, which the product counts modulo 2^64 all the same.
    if (const auto length = shape.UniformLength())
        return ((number - 1) * stream.Step + stream.Offset) * DrawsOf(*length);
    return shape.DrawsBefore(number, DrawsOf(0));
}

std::uint32_t TLetterSource::RecordState(const TRecordStream& stream, std::uint64_t number) const {
    // The source repeats after 2^32 draws, so only their count modulo 2^32 matters.
    return StateAfter(stream.Seed, DrawsBefore(stream, number) % kPeriod);
}
