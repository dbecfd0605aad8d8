/*
 * Asks the processor once which vector units it has and keeps the answer as a list of paths, from
 * which the fastest is taken.
 */
#include "engine/draw_path.h"

namespace {

std::vector<TDrawPath> DetectDrawPaths() {
    __builtin_cpu_init();
    std::vector<TDrawPath> paths{TDrawPath::Portable};
    if (__builtin_cpu_supports("avx2"))
        paths.push_back(TDrawPath::Avx2);
    // vpermi2b looks a letter up in the whole pool at once.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        paths.push_back(TDrawPath::Avx512);
    return paths;
}

} // namespace

const std::vector<TDrawPath>& AvailableDrawPaths() {
    static const std::vector<TDrawPath> paths = DetectDrawPaths();
    return paths;
}

TDrawPath FastestDrawPath() {
    // The list is never empty, because Portable goes in first, so back() has an element.
    static const TDrawPath fastest = AvailableDrawPaths().back();
    return fastest;
}
