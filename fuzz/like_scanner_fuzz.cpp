// --like's scanner on any bytes in any chunks: it never fails on its own, and on every input
// that begins with a header and holds only text it counts what htslib's kseq counts, and
// refuses a FASTQ record exactly where kseq does.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "cli/input/like_file_scanner.h"
#include "tests/support/kseq_counts.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool IsText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 ? byte != 0x7f
                            : (byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r');
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte sets the chunks' size, the rest is the input.
    const std::size_t chunk = std::size_t{data[0]} + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    TLikeScanner scanner;
    bool taken = true;
    for (std::size_t at = 0; at < text.size() && taken; at += chunk)
        taken = scanner.Take(text.substr(at, chunk));
    const bool finished = scanner.Finish();
    Require(finished == scanner.Fault().empty());
    if (!text.empty() && (text[0] == '>' || text[0] == '@') && IsText(text)) {
        const auto expected = KseqCounts(text);
        Require(finished == expected.has_value());
        if (finished)
            Require(scanner.Counts() == *expected);
    }
    return 0;
}
