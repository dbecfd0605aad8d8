// A shape's compact text, gaps and all, from any bytes: it is refused with EShapeTextError or
// read into a shape whose text it is exactly, every gap within its record, in order and apart.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/run/shape_text.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TRecordShape shape;
    try {
        shape = ParseShapeText(text);
    } catch (const EShapeTextError&) {
        return 0;
    }
    Require(ShapeText(shape) == text);
    const TRecordGap* last = nullptr;
    for (const TRecordGap& gap : shape.AllGaps()) {
        Require(gap.Record >= 1 && gap.Record <= shape.Count());
        Require(gap.Begin < gap.End && gap.End <= shape.Length(gap.Record));
        Require(last == nullptr || last->Record < gap.Record || last->End < gap.Begin);
        last = &gap;
    }
    return 0;
}
