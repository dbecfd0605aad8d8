/*
 * Detects once which draw paths the processor can run and holds the process-wide choice in one
 * atomic, which starts as the last path detected. A forced choice goes from the environment
 * through DrawPathNamed, which checks it, to UseDrawPath, which stores it unchecked.
 */
#include "engine/draw/draw_path.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>

#include "engine/draw/draw_kernels.h"
#include "fields/escaped_text.h"

namespace {

std::vector<TDrawPath> DetectDrawPaths() {
    std::vector<TDrawPath> paths{dpPortable};
#if QUILEM_X86_DRAWS
    __builtin_cpu_init();
    // Push order matters: FastestDrawPath takes the last entry, so a faster path must be added
    // after the slower ones.
    if (__builtin_cpu_supports("avx2"))
        paths.push_back(dpAvx2);
    // vpermi2b looks a letter up in the whole pool at once.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        paths.push_back(dpAvx512);
#endif
    return paths;
}

constexpr std::array<TDrawPath, 3> kEveryPath{dpAvx512, dpAvx2, dpPortable};

// Goes backwards, so a processor with all three gives "avx512, avx2, plain".
std::string AvailableNames() {
    std::string names;
    const auto& paths = AvailableDrawPaths();
    for (auto path = paths.rbegin(); path != paths.rend(); ++path)
        names.append(names.empty() ? "" : ", ").append(DrawPathName(*path));
    return names;
}

std::atomic<TDrawPath>& ChosenPath() {
    // Initialised on the first call, which also runs the detection.
    static std::atomic<TDrawPath> chosen{FastestDrawPath()};
    return chosen;
}

} // namespace

const std::vector<TDrawPath>& AvailableDrawPaths() {
    static const std::vector<TDrawPath> paths = DetectDrawPaths();
    return paths;
}

TDrawPath FastestDrawPath() {
    static const TDrawPath fastest = AvailableDrawPaths().back();
    return fastest;
}

std::string_view DrawPathName(TDrawPath path) {
    switch (path) {
    case dpAvx512:
        return "avx512";
    case dpAvx2:
        return "avx2";
    case dpPortable:
        break;
    }
    return "plain";
}

TDrawPath DrawPathNamed(std::string_view name) {
    // Searches every path, not just the available ones, so that a known name gets the second
    // message below. The match is exact: "AVX2" names no path.
    const auto named =
        std::find_if(kEveryPath.begin(), kEveryPath.end(), [name](TDrawPath p) { return DrawPathName(p) == name; });
    if (named == kEveryPath.end())
        throw EDrawPathRefused("QUILEM_DRAW_PATH=" + EscapeControls(name) +
                               " names no draw path; the paths are avx512, avx2 and plain");
    const auto& paths = AvailableDrawPaths();
    if (std::find(paths.begin(), paths.end(), *named) == paths.end())
        throw EDrawPathRefused("QUILEM_DRAW_PATH=" + EscapeControls(name) +
                               " asks for draws that this processor cannot run; it can run " + AvailableNames());
    return *named;
}

TDrawPath ActiveDrawPath() {
    // Relaxed order is enough, as no other data is published through this value.
    return ChosenPath().load(std::memory_order_relaxed);
}

void UseDrawPath(TDrawPath path) {
    ChosenPath().store(path, std::memory_order_relaxed);
}

void ChooseDrawPathFromEnvironment() {
    const char* value = std::getenv("QUILEM_DRAW_PATH");
    // A refused value throws before the store, so the choice stays as it was.
    if (value != nullptr && *value != '\0')
        UseDrawPath(DrawPathNamed(value));
}
