#pragma once

// htslib's kseq over a string, the reader that --like read with before it streamed: the
// reference that the scanner's tests and its fuzz target compare with, for every input that is
// FASTA or FASTQ. Header-only, since kseq's reader is a macro that defines static functions.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <htslib/kseq.h>
#include <optional>
#include <string_view>

namespace kseq_reference {

struct TStringInput {
    std::string_view Rest;
};

inline int ReadString(TStringInput* input, void* buffer, int size) {
    const std::size_t n = std::min(input->Rest.size(), static_cast<std::size_t>(size));
    std::copy_n(input->Rest.data(), n, static_cast<char*>(buffer));
    input->Rest.remove_prefix(n);
    return static_cast<int>(n);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wunused-function"
KSEQ_INIT(TStringInput*, ReadString)
#pragma GCC diagnostic pop

} // namespace kseq_reference

// The a, c, g and t (u counted as t, either case) that kseq finds in the sequences of `text`, or
// none when it finds a FASTQ record's quality wrong.
inline std::optional<std::array<std::uint64_t, 4>> KseqCounts(std::string_view text) {
    using namespace kseq_reference;
    TStringInput input{text};
    kseq_t* sequence = kseq_init(&input);
    std::array<std::uint64_t, 4> counts{};
    int status = 0;
    while ((status = kseq_read(sequence)) >= 0)
        for (std::size_t i = 0; i < sequence->seq.l; ++i)
            switch (sequence->seq.s[i] | 0x20) {
            case 'a':
                ++counts[0];
                break;
            case 'c':
                ++counts[1];
                break;
            case 'g':
                ++counts[2];
                break;
            case 't':
            case 'u':
                ++counts[3];
                break;
            default:
                break;
            }
    kseq_destroy(sequence);
    if (status == -2)
        return std::nullopt;
    return counts;
}
