// The literal deflate coder against zlib's inflate: every block that it writes inflates to its
// data, on every vector path, and its codes are optimal within deflate's limits.

#include "engine/stage/literal_deflate.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>
#include <zlib.h>

#include <queue>

#include "engine/draw/draw_path.h"
#include "engine/stage/byte_count_kernels.h"
#include "engine/stage/byte_counts.h"
#include "engine/stage/huffman_lengths.h"

namespace {

// What zlib makes of one raw deflate stream; fails the test when it is not one whole stream.
std::string Inflated(const char* block, std::size_t size, std::size_t expected) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    std::string out(expected + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block));
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << (stream.msg != nullptr ? stream.msg : "");
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the end of the block";
    out.resize(out.size() - stream.avail_out);
    inflateEnd(&stream);
    return out;
}

// A fixed stream of pseudo-random numbers, the same on every machine.
struct TNumbers {
    std::uint32_t State;
    std::uint32_t Next() {
        State = State * 1664525u + 1013904223u;
        return State >> 8;
    }
};

std::string NucleotideText(std::size_t size, std::uint32_t seed, const std::string& letters, std::size_t width,
                           std::string_view lineEnd) {
    TNumbers numbers{seed};
    std::string text = ">r1 x\n";
    std::size_t record = 1;
    while (text.size() < size) {
        for (std::size_t i = 0; i < width && text.size() < size; ++i)
            text += letters[numbers.Next() % letters.size()];
        text += lineEnd;
        if (numbers.Next() % 3 == 0)
            text += ">r" + std::to_string(++record) + std::string(lineEnd);
    }
    text.resize(size);
    return text;
}

// Counts of the Fibonacci numbers: the Huffman code of 20 of them is 19 bits deep.
std::string FibonacciText() {
    std::string text;
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (char c = 'A'; c < 'A' + 20; ++c) {
        text.append(a, c);
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    return text.substr(0, kMostLiteralDeflateData);
}

std::string EveryByte(std::size_t size);

// Records of the desktop program's layout: ">N", CR LF, the letters, CR LF and an empty line.
std::string DesktopRecords(std::size_t size, std::uint32_t first) {
    TNumbers numbers{first};
    std::string text;
    for (std::uint32_t record = first; text.size() < size; ++record) {
        text.append(">").append(std::to_string(record)).append("\r\n");
        for (int i = 0; i < 100; ++i)
            text += "acgt"[numbers.Next() % 4];
        text += "\r\n\r\n";
    }
    text.resize(size);
    return text;
}

// FASTQ records: "@N", the letters, "+" and a quality line of one byte as long as them, a line
// each; the quality lines repeat the one before them, some longer than the longest repeat.
std::string FastqRecords(std::size_t size, std::uint32_t length) {
    TNumbers numbers{length};
    std::string text;
    for (std::uint32_t record = 1; text.size() < size; ++record) {
        text.append("@").append(std::to_string(record)).append("\n");
        for (std::uint32_t i = 0; i < length; ++i)
            text += "ACGT"[numbers.Next() % 4];
        text.append("\n+\n").append(length, 'I').append("\n");
    }
    text.resize(size);
    return text;
}

// One line again and again: repeats of the longest length, each reaching into itself.
std::string SameLine(std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += "acgtacgtac\n";
    text.resize(size);
    return text;
}

// A line that comes back `distance` bytes later: a repeat reaches 32,768 bytes back, no farther.
std::string FarLine(std::size_t distance) {
    const std::string line = "\n>far_line_of_text_0123456789\n";
    return line + EveryByte(distance - line.size()) + line + "acgt";
}

std::string EveryByte(std::size_t size) {
    TNumbers numbers{7};
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>(numbers.Next());
    return text;
}

struct TBlockCase {
    const char* Name;
    std::function<std::string()> Data;
};

void PrintTo(const TBlockCase& c, std::ostream* out) {
    *out << c.Name;
}

const TBlockCase kBlockCases[] = {
    {"empty", [] { return std::string(); }},
    {"one_byte", [] { return std::string("a"); }},
    {"one_distinct_byte", [] { return std::string(0xff00, 'a'); }},
    {"two_distinct_bytes", [] { return std::string(0x7f80, 'a') + std::string(0x7f80, 'c'); }},
    {"fibonacci_counts_reach_15_bits", FibonacciText},
    {"fasta_lines", [] { return NucleotideText(0xff00, 1, "acgt", 60, "\n"); }},
    {"desktop_lines", [] { return NucleotideText(0xff00, 2, "acgt", 100, "\r\n"); }},
    {"upper_rna_short_block", [] { return NucleotideText(3001, 3, "ACGU", 77, "\n"); }},
    {"skewed_letters", [] { return NucleotideText(0xff00, 4, "aaaaaaaaaaaaaaaaacgt", 0xffff, "\n"); }},
    {"random_bytes_are_stored", [] { return EveryByte(0xff00); }},
    {"most_data_of_a_stored_block", [] { return EveryByte(kMostLiteralDeflateData); }},
    {"desktop_records_repeat_their_ends", [] { return DesktopRecords(0xff00, 12000); }},
    {"desktop_records_last_block", [] { return DesktopRecords(1234, 99); }},
    {"same_line_repeats_reach_into_themselves", [] { return SameLine(0xff00); }},
    {"fastq_quality_lines_repeat", [] { return FastqRecords(0xff00, 150); }},
    {"fastq_quality_lines_longer_than_a_repeat", [] { return FastqRecords(0xff00, 600); }},
    {"repeat_at_the_farthest_distance", [] { return FarLine(32768); }},
    // Distances on either side of where their codes change.
    {"repeat_at_distance_256", [] { return FarLine(256); }},
    {"repeat_at_distance_257", [] { return FarLine(257); }},
    {"repeat_at_distance_384", [] { return FarLine(384); }},
    {"repeat_at_distance_385", [] { return FarLine(385); }},
    {"repeat_at_distance_24577", [] { return FarLine(24577); }},
    {"line_a_byte_too_far_for_a_repeat", [] { return FarLine(32769); }},
    {"long_prefix_text",
     [] { return std::string(200, 'q') + EveryByte(300) + NucleotideText(5000, 5, "acgt", 70, "\n"); }},
};

class LiteralDeflateBlock : public testing::TestWithParam<TBlockCase> {};

TEST_P(LiteralDeflateBlock, InflatesToItsDataOnEveryPath) {
    const std::string data = GetParam().Data();
    std::vector<std::string> blocks;
    for (const TDrawPath path : AvailableDrawPaths()) {
        UseDrawPath(path);
        TLiteralDeflate coder;
        std::string block(LiteralDeflateBound(data.size()), '\0');
        block.resize(coder.Block(data, block.data()));
        EXPECT_LE(block.size(), data.size() + 5) << "never larger than a stored block";
        EXPECT_TRUE(Inflated(block.data(), block.size(), data.size()) == data) << DrawPathName(path);
        blocks.push_back(block);
    }
    UseDrawPath(FastestDrawPath());
    for (const std::string& block : blocks)
        EXPECT_TRUE(block == blocks.front()) << "the same bytes on every path";
}

INSTANTIATE_TEST_SUITE_P(Table, LiteralDeflateBlock, testing::ValuesIn(kBlockCases),
                         [](const testing::TestParamInfo<TBlockCase>& info) { return std::string(info.param.Name); });

TEST(LiteralDeflate, NucleotideTextTakesUnderTwoAndAHalfBitsAByte) {
    const std::string data = NucleotideText(0xff00, 6, "acgt", 60, "\n");
    TLiteralDeflate coder;
    std::string block(LiteralDeflateBound(data.size()), '\0');
    const std::size_t size = coder.Block(data, block.data());
    EXPECT_LT(size * 8, data.size() * 5 / 2);
}

// The end of a record and the next header repeat those before them, and are coded as repeats.
TEST(LiteralDeflate, DesktopRecordsTakeLessThanLiteralsAlone) {
    const std::string data = DesktopRecords(0xff00, 20000);
    TLiteralDeflate coder;
    std::string block(LiteralDeflateBound(data.size()), '\0');
    const std::size_t size = coder.Block(data, block.data());
    EXPECT_LT(size, data.size() * 29 / 100);
}

// A FASTQ record's quality line repeats the one before it and costs a few bytes: the block
// takes little more than its letters' two bits each.
TEST(LiteralDeflate, FastqQualityLinesCostLittleMoreThanTheLetters) {
    const std::string data = FastqRecords(0xff00, 150);
    TLiteralDeflate coder;
    std::string block(LiteralDeflateBound(data.size()), '\0');
    const std::size_t size = coder.Block(data, block.data());
    EXPECT_LT(size, data.size() * 16 / 100);
}

// A coder reused for another block whose bytes differ: its table of pairs holds the previous
// block's codes for pairs that this block never makes.
TEST(LiteralDeflate, ReusedCoderWritesEachBlockAsANewOne) {
    TLiteralDeflate reused;
    for (const std::string& data :
         {NucleotideText(0xff00, 8, "ACGT", 60, "\n"), NucleotideText(40000, 9, "acgu", 50, "\r\n"),
          NucleotideText(0xff00, 8, "ACGT", 60, "\n")}) {
        TLiteralDeflate fresh;
        std::string first(LiteralDeflateBound(data.size()), '\0');
        std::string second = first;
        first.resize(reused.Block(data, first.data()));
        second.resize(fresh.Block(data, second.data()));
        EXPECT_TRUE(first == second);
        EXPECT_TRUE(Inflated(first.data(), first.size(), data.size()) == data);
    }
}

// The cost of an optimal code without a limit: Huffman's merging of the two smallest weights.
std::uint64_t HuffmanCost(const std::vector<std::uint32_t>& counts) {
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> weights;
    for (const std::uint32_t count : counts)
        if (count != 0)
            weights.push(count);
    std::uint64_t cost = 0;
    while (weights.size() > 1) {
        const std::uint64_t a = weights.top();
        weights.pop();
        const std::uint64_t b = weights.top();
        weights.pop();
        cost += a + b;
        weights.push(a + b);
    }
    return cost;
}

struct TLengthCase {
    const char* Name;
    std::vector<std::uint32_t> Counts;
    unsigned Limit;
    bool LimitBinds; // the unlimited code would be deeper than the limit
};

void PrintTo(const TLengthCase& c, std::ostream* out) {
    *out << c.Name;
}

std::vector<std::uint32_t> Fibonacci(std::size_t n) {
    std::vector<std::uint32_t> counts{1, 1};
    while (counts.size() < n)
        counts.push_back(counts[counts.size() - 1] + counts[counts.size() - 2]);
    return counts;
}

const TLengthCase kLengthCases[] = {
    {"two_symbols", {5, 0, 9}, 15, false},
    {"equal_counts", std::vector<std::uint32_t>(257, 3), 15, false},
    {"fibonacci_under_the_limit", Fibonacci(12), 15, false},
    {"fibonacci_over_15_bits", Fibonacci(25), 15, true},
    {"fibonacci_over_7_bits", Fibonacci(19), 7, true},
    {"one_rare_among_many",
     [] {
         std::vector<std::uint32_t> counts(257, 0);
         counts['a'] = counts['c'] = counts['g'] = counts['t'] = 16000;
         counts['\n'] = 1000;
         counts['>'] = counts['1'] = counts[256] = 1;
         return counts;
     }(),
     15, false},
};

class CodeLengths : public testing::TestWithParam<TLengthCase> {};

TEST_P(CodeLengths, AreCompleteWithinTheLimitAndOptimal) {
    const TLengthCase& c = GetParam();
    std::vector<std::uint8_t> lengths(c.Counts.size());
    LimitedCodeLengths(c.Counts.data(), c.Counts.size(), c.Limit, lengths.data());
    double kraft = 0;
    std::uint64_t cost = 0;
    for (std::size_t s = 0; s < c.Counts.size(); ++s) {
        EXPECT_EQ(lengths[s] == 0, c.Counts[s] == 0) << "symbol " << s;
        EXPECT_LE(lengths[s], c.Limit);
        if (lengths[s] != 0)
            kraft += 1.0 / static_cast<double>(1u << lengths[s]);
        cost += std::uint64_t{c.Counts[s]} * lengths[s];
    }
    EXPECT_EQ(kraft, 1.0) << "a complete code";
    if (c.LimitBinds) {
        EXPECT_GT(cost, HuffmanCost(c.Counts));
        EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), c.Limit);
    } else {
        EXPECT_EQ(cost, HuffmanCost(c.Counts)) << "as short as Huffman's code";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CodeLengths, testing::ValuesIn(kLengthCases),
                         [](const testing::TestParamInfo<TLengthCase>& info) { return std::string(info.param.Name); });

TEST(CodeLengths, LoneSymbolGetsOneBit) {
    const std::uint32_t counts[3] = {0, 4, 0};
    std::uint8_t lengths[3];
    LimitedCodeLengths(counts, 3, 15, lengths);
    EXPECT_EQ(lengths[0], 0);
    EXPECT_EQ(lengths[1], 1);
    EXPECT_EQ(lengths[2], 0);
}

// The vector counts compare with the values that a sample shows most often; bytes that the
// sample never met, and sizes that end inside a vector, are counted too.
TEST(ByteCounts, EveryPathCountsWhatThePlainLoopCounts) {
    const std::string texts[] = {
        NucleotideText(100, 1, "acgt", 60, "\n"),
        NucleotideText(0xff00 + 17, 2, "acgt", 60, "\r\n"),
        std::string(2000, 'a') + EveryByte(5000) + std::string(3000, 'c'),
        EveryByte(0xff00),
        std::string(200000, 'g'),
    };
    for (const std::string& text : texts) {
        const TByteCounts plain = CountBytes(text, dpPortable);
        EXPECT_EQ(std::accumulate(plain.begin(), plain.end(), std::uint64_t{0}), text.size());
        for (const TDrawPath path : AvailableDrawPaths())
            EXPECT_TRUE(CountBytes(text, path) == plain) << DrawPathName(path) << ", " << text.size() << " bytes";
#if QUILEM_X86_DRAWS
        // The AVX-512 loop needs only AVX-512 BW, which processors without the AVX-512 draw
        // path's VBMI may have: tested wherever it can run.
        if (__builtin_cpu_supports("avx512bw")) {
            TByteCounts counts{};
            CountBytesAvx512(reinterpret_cast<const unsigned char*>(text.data()), text.size(), counts.data());
            EXPECT_TRUE(counts == plain) << "AVX-512 BW, " << text.size() << " bytes";
        }
#endif
    }
}

} // namespace
