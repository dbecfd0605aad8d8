#include "cli/provenance/recorded_coder.h"

#include <charconv>

#include "engine/stage/bgzf_writer.h"

namespace {

// Whether "MAJOR.MINOR..." is older than 1.2; a version that cannot be read is taken as current.
bool BeforeLiteralCoder(std::string_view version) {
    unsigned major = 0;
    unsigned minor = 0;
    const char* const end = version.data() + version.size();
    auto read = std::from_chars(version.data(), end, major);
    if (read.ec != std::errc() || read.ptr == end || *read.ptr != '.')
        return false;
    read = std::from_chars(read.ptr + 1, end, minor);
    if (read.ec != std::errc())
        return false;
    return major < 1 || (major == 1 && minor < 2);
}

} // namespace

int RecordedCoder(std::string_view version, int level) {
    if (level == TBgzfWriter::kLiteralCoder && BeforeLiteralCoder(version))
        return 1;
    return level;
}
