// The scanner of --like's input on its own: it counts what htslib's kseq counts, whatever the
// chunks the bytes come in, and refuses what is no FASTA or FASTQ.

#include "cli/input/like_file_scanner.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

#include "tests/support/command_case.h"
#include "tests/support/kseq_counts.h"

namespace {

// The scanner's counts with the text cut into chunks of `chunk` bytes, or none when refused.
std::optional<std::array<std::uint64_t, 4>> ScannerCounts(const std::string& text, std::size_t chunk,
                                                          std::string* fault = nullptr) {
    // Each call has a scanner of its own, so no state passes from one chunk size to the next.
    TLikeScanner scanner;
    bool taken = true;
    // The loop ends at the first chunk refused. The last chunk may be short, as substr stops at
    // the text's end: 10 bytes by 4 go in as 4, 4 and 2. A chunk of 0 would loop forever on any
    // text but an empty one.
    for (std::size_t at = 0; at < text.size() && taken; at += chunk)
        taken = scanner.Take(std::string_view(text).substr(at, chunk));
    // Finish is called even after a refused chunk, and its answer alone decides between counts and
    // nullopt. The fault is read after it, since an input that is empty is known as such only at
    // the end.
    const bool finished = scanner.Finish();
    if (fault != nullptr)
        *fault = scanner.Fault();
    if (!finished)
        return std::nullopt;
    return scanner.Counts();
}

TEST(LikeFileScanner, CountsWhatKseqCountsInAnyChunks) {
    // Short texts of the bytes that shape records, each begun by a header as FASTA and FASTQ are.
    const std::string alphabet = ">@+\n\n\n\r AcgTuNI";
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text(1, random() % 2 == 0 ? '>' : '@');
        // With its first byte a text has 1 to 40 bytes. Three of the alphabet's 15 bytes are line
        // feeds, so about one byte in five ends a line and short records are common.
        const std::size_t length = random() % 40;
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        const auto expected = KseqCounts(text);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, text.size()}) {
            std::string fault;
            const auto counts = ScannerCounts(text, chunk, &fault);
            ASSERT_EQ(counts, expected) << "text '" << text << "' in chunks of " << chunk << ": " << fault;
        }
    }
}

struct TScanCase {
    const char* Name;
    // Texts with a NUL inside are built with an explicit length, as a plain literal would end at
    // that byte.
    std::string Text;
    // In the order a, c, g, t, both cases together and U as T: fasta_two_records has A once, a
    // once and AAAA, so 6, and T, t and uuu, so 5; its N, - and * are in no count.
    std::array<std::uint64_t, 4> Counts = {};
    std::string Fault = {};
};

void PrintTo(const TScanCase& c, std::ostream* out) {
    *out << c.Name;
}

const TScanCase kScanCases[] = {
    {"fasta_two_records", ">r1 x\nACGTacgtNN\nAAAA\n>r2\nuuu-*\n", {6, 2, 2, 5}},
    {"fastq_crlf", "@q\r\nACG\r\n+\r\nIII\r\n@q2\r\nTT\r\n+q2\r\nII\r\n", {1, 1, 1, 2}},
    {"fastq_quality_on_two_lines", "@q\nACGT\n+\nII\nII\n@q\nA\n+\nI\n", {2, 1, 1, 1}},
    {"fastq_quality_starting_with_at", "@q\nAC\n+\n@I\n@q\nG\n+\nI\n", {1, 1, 1, 0}},
    {"blank_lines_before_the_first_header", "\n  \r\n>r\nACGT\n", {1, 1, 1, 1}},
    {"header_without_line_end", ">only a header", {}},
    {"empty", "", {}, "empty: no FASTA or FASTQ record"},
    {"only_blanks", " \n\t\r\n", {}, "empty: no FASTA or FASTQ record"},
    {"text_that_is_no_fasta", "# notes\n>r\nACGT\n", {}, "not FASTA or FASTQ: it begins with '#', not with '>' or '@'"},
    {"elf_binary",
     std::string("\x7f"
                 "ELF\2\1\1\0>x@y",
                 12),
     {},
     "not FASTA or FASTQ: binary data (byte 0x7f at offset 0)"},
    {"nul_inside_a_sequence",
     std::string(">r\nACG\0T\n", 9),
     {},
     "not FASTA or FASTQ: binary data (byte 0x00 at offset 6)"},
    {"utf8_in_a_header_is_text", ">r \xc3\xa9t\xc3\xa9\nAC\n", {1, 1, 0, 0}},
    {"quality_short",
     "@q\nACGT\n+\nIII\n",
     {},
     "a FASTQ record's quality line is missing or not as long as its sequence"},
    {"quality_long",
     "@q\nACG\n+\nIIII\n",
     {},
     "a FASTQ record's quality line is missing or not as long as its sequence"},
    {"plus_line_at_the_end",
     "@q\nACG\n+",
     {},
     "a FASTQ record's quality line is missing or not as long as its sequence"},
};

class LikeFileScannerCase : public testing::TestWithParam<TScanCase> {};

TEST_P(LikeFileScannerCase, CountsOrRefuses) {
    const TScanCase& c = GetParam();
    // One byte at a time cuts every line and line end apart, while 4096 bytes hold each text of
    // the table whole. The fault must be the same for both, so an offset in it counts from the
    // start of the input and not of the chunk.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
        std::string fault;
        const auto counts = ScannerCounts(c.Text, chunk, &fault);
        EXPECT_EQ(fault, c.Fault) << "chunks of " << chunk;
        // The counts of a refused text are not compared, so those cases leave them at zero.
        if (c.Fault.empty()) {
            EXPECT_EQ(counts, c.Counts) << "chunks of " << chunk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LikeFileScannerCase, testing::ValuesIn(kScanCases), TCaseName());

} // namespace
