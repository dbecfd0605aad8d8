// The lines of the .fai index and the bytes of the .gzi index, in the process: against fixtures
// worked out by hand from each layout of the command line, and against a small reader here that
// indexes the bytes a run wrote as samtools faidx does, line by line.

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/param_field.h"
#include "engine/stage/fasta_index.h"
#include "tests/support/arguments.h"
#include "tests/support/memory_run.h"

namespace {

// The .fai of a FASTA file's bytes, read as faidx reads it: a record's name runs to the first
// blank of its header, its letters start after the header's line, and its first line gives
// the letters and the bytes of a line; empty lines hold nothing.
std::string IndexOfBytes(std::string_view bytes) {
    std::string fai;
    bool open = false;
    std::string name;
    std::uint64_t length = 0, offset = 0, lineLetters = 0, lineBytes = 0;
    const auto close = [&] {
        if (open)
            fai += name + '\t' + std::to_string(length) + '\t' + std::to_string(offset) + '\t' +
                   std::to_string(lineLetters) + '\t' + std::to_string(lineBytes) + '\n';
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t newline = bytes.find('\n', at);
        const std::size_t end = newline == std::string_view::npos ? bytes.size() : newline + 1;
        const std::string_view line = bytes.substr(at, end - at);
        at = end;
        std::string_view text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        if (text.starts_with('>')) {
            close();
            open = true;
            name = std::string(text.substr(1, text.find_first_of(" \t") - 1));
            length = lineLetters = lineBytes = 0;
            offset = at;
        } else if (!text.empty()) {
            if (length == 0) {
                lineLetters = text.size();
                lineBytes = line.size();
            }
            length += text.size();
        }
    }
    close();
    return fai;
}

TFastaIndex IndexOf(const std::vector<std::string>& args, bool bgzf) {
    const TCliOptions options = OptionsOf(args);
    return TFastaIndex(options.Layout, options.FirstRecord, options.Count, options.Length, bgzf);
}

struct TFaiCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Fai; // worked out by hand; null: the reader's alone
};

void PrintTo(const TFaiCase& c, std::ostream* out) {
    *out << c.Name;
}

// Each record is ">", the prefix and the number, the line end, the letters in lines and the
// record's end: the offsets below add those up.
// clang-format off
const TFaiCase kFaiCases[] = {
    {"desktop_layout_cr_lf_one_line", {"-l", "5", "-n", "2", "--desktop"},
     "1\t5\t4\t5\t7\n2\t5\t17\t5\t7\n"},
    {"desktop_layout_wrapped_with_blank_line", {"-l", "6", "-n", "2", "-w", "4", "--desktop"},
     "1\t6\t4\t4\t6\n2\t6\t20\t4\t6\n"},
    {"desktop_layout_with_prefix", {"-l", "3", "-n", "2", "--prefix", "s", "--desktop"},
     "s1\t3\t5\t3\t5\ns2\t3\t17\t3\t5\n"},
    {"fasta_shorter_than_a_line", {"-l", "5", "-n", "2", "--fasta"},
     "1\t5\t3\t5\t6\n2\t5\t12\t5\t6\n"},
    {"fasta_wrapped_last_line_short", {"-l", "10", "-n", "2", "--fasta", "-w", "4"},
     "1\t10\t3\t4\t5\n2\t10\t19\t4\t5\n"},
    {"fasta_wrapped_whole_lines", {"-l", "10", "-n", "2", "--fasta", "-w", "5"},
     "1\t10\t3\t5\t6\n2\t10\t18\t5\t6\n"},
    {"fasta_width_0_one_line", {"-l", "70", "-n", "2", "--fasta", "-w", "0"},
     "1\t70\t3\t70\t71\n2\t70\t77\t70\t71\n"},
    {"fasta_width_1", {"-l", "2", "-n", "2", "--fasta", "-w", "1"},
     "1\t2\t3\t1\t2\n2\t2\t10\t1\t2\n"},
    {"fasta_prefix", {"-l", "4", "-n", "2", "--fasta", "--prefix", "chr"},
     "chr1\t4\t6\t4\t5\nchr2\t4\t17\t4\t5\n"},
    {"fasta_first_record", {"-l", "4", "-n", "2", "--fasta", "--first-record", "7"},
     "7\t4\t3\t4\t5\n8\t4\t11\t4\t5\n"},
    {"fasta_count_crosses_9_to_10", {"-l", "2", "-n", "11", "--fasta"},
     "1\t2\t3\t2\t3\n2\t2\t9\t2\t3\n3\t2\t15\t2\t3\n4\t2\t21\t2\t3\n5\t2\t27\t2\t3\n6\t2\t33\t2\t3\n"
     "7\t2\t39\t2\t3\n8\t2\t45\t2\t3\n9\t2\t51\t2\t3\n10\t2\t58\t2\t3\n11\t2\t65\t2\t3\n"},
    {"fasta_slice_crosses_99_to_100", {"-l", "2", "-n", "4", "--fasta", "--first-record", "98"},
     "98\t2\t4\t2\t3\n99\t2\t11\t2\t3\n100\t2\t19\t2\t3\n101\t2\t27\t2\t3\n"},
    {"desktop_layout_slice_crosses_9_to_10", {"-l", "1", "-n", "2", "--first-record", "9", "--desktop"},
     "9\t1\t4\t1\t3\n10\t1\t14\t1\t3\n"},
    {"desktop_layout_count_crosses_99_to_100", {"-l", "3", "-n", "101", "-w", "2", "--upper", "--desktop"}, nullptr},
    {"fasta_count_crosses_999_to_1000", {"-l", "7", "-n", "1001", "--fasta", "-w", "3", "--prefix", "r_"}, nullptr},
};
// clang-format on

class FastaIndexLines : public testing::TestWithParam<TFaiCase> {};

// The index that the run writes, the lines made for its options, the bytes the run wrote read
// back, and the hand's fixture: all one.
TEST_P(FastaIndexLines, DescribeTheBytesOfTheRun) {
    const TFaiCase& c = GetParam();
    const std::vector<std::string> args = With(c.Args, {"-q", "-s", "1", "-j", "2", "--index", "-o", "x.fa"});
    TFakeFileSystem files;
    RunInMemory(files, args);
    const std::string lines = IndexOf(args, false).FaiLines(0, UINT64_MAX);
    EXPECT_EQ(lines, IndexOfBytes(files.Files["x.fa"]));
    EXPECT_EQ(files.Files["x.fa.fai"], lines);
    if (c.Fai != nullptr) {
        EXPECT_EQ(lines, c.Fai);
    }
}

// The index is written some records at a time: the pages join into the whole of it wherever
// they are cut, digit boundaries included, and stop at the last record.
TEST_P(FastaIndexLines, PagesJoinIntoTheWholeIndex) {
    const std::vector<std::string> args = With(GetParam().Args, {"-o", "x.fa"});
    const TFastaIndex index = IndexOf(args, false);
    const std::uint32_t count = OptionsOf(args).Count;
    const std::string whole = index.FaiLines(0, count);
    for (const std::uint64_t page : {1u, 3u}) {
        std::string joined;
        for (std::uint64_t from = 0; from < count; from += page)
            joined += index.FaiLines(from, page);
        EXPECT_EQ(joined, whole) << "pages of " << page;
    }
    EXPECT_EQ(index.FaiLines(count, 5), "");
    EXPECT_EQ(index.FaiLines(0, count + 5), whole);
}

INSTANTIATE_TEST_SUITE_P(Table, FastaIndexLines, testing::ValuesIn(kFaiCases),
                         [](const testing::TestParamInfo<TFaiCase>& info) { return std::string(info.param.Name); });

// A shape's records: each line has the record's name after the prefix and its own length, and
// the pages join wherever they are cut.
TEST(FastaIndexLinesOfAShape, NameAndLengthOfEachRecord) {
    auto shape = std::make_shared<TRecordShape>();
    shape->Add("chr1", 130);
    shape->Add("chrM", 7);
    shape->Add("x", 60);
    TRecordLayout layout = FastaLayout();
    layout.Prefix = "s_";
    const TFastaIndex index(layout, 2, 2, 0, false, shape);
    // ">s_chrM\n" and 7 letters with their line end, then ">s_x\n".
    EXPECT_EQ(index.FaiLines(0, 2), "s_chrM\t7\t8\t7\t8\ns_x\t60\t21\t60\t61\n");
    EXPECT_EQ(index.FaiLines(0, 1) + index.FaiLines(1, 1), index.FaiLines(0, 2));
    EXPECT_EQ(index.FaiLines(2, 1), "");
}

struct TGziCase {
    const char* Name;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Starts; // as the writer tells them
    std::string Gzi;
};

void PrintTo(const TGziCase& c, std::ostream* out) {
    *out << c.Name;
}

using namespace std::string_literals;

// A little-endian count, then each start after the first as compressed and uncompressed offsets.
// clang-format off
const TGziCase kGziCases[] = {
    {"no_block", {}, "\0\0\0\0\0\0\0\0"s},
    {"first_block_alone", {{0, 0}}, "\0\0\0\0\0\0\0\0"s},
    {"two_more_blocks", {{0, 0}, {0x1234, 0xff00}, {0x2468, 0x1fe00}},
     "\x02\0\0\0\0\0\0\0"
     "\x34\x12\0\0\0\0\0\0" "\x00\xff\0\0\0\0\0\0"
     "\x68\x24\0\0\0\0\0\0" "\x00\xfe\x01\0\0\0\0\0"s},
    {"offsets_past_32_bits", {{0, 0}, {0x0102030405060708, 0x1112131415161718}},
     "\x01\0\0\0\0\0\0\0" "\x08\x07\x06\x05\x04\x03\x02\x01" "\x18\x17\x16\x15\x14\x13\x12\x11"s},
};
// clang-format on

class FastaIndexGzi : public testing::TestWithParam<TGziCase> {};

TEST_P(FastaIndexGzi, CountThenOffsetPairs) {
    TFastaIndex index(TRecordLayout{}, 1, 1, 10, true);
    for (const auto& [compressed, uncompressed] : GetParam().Starts)
        index.BlockStart(compressed, uncompressed);
    EXPECT_EQ(index.GziBytes(), GetParam().Gzi);
}

INSTANTIATE_TEST_SUITE_P(Table, FastaIndexGzi, testing::ValuesIn(kGziCases),
                         [](const testing::TestParamInfo<TGziCase>& info) { return std::string(info.param.Name); });

std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The .gzi of a BGZF file, read from its blocks' headers (BSIZE) and trailers (ISIZE): every
// block after the first that holds data.
std::string GziOfBgzf(std::string_view bytes) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> starts;
    std::uint64_t uncompressed = 0;
    for (std::size_t at = 0; at + 18 <= bytes.size();) {
        const std::size_t size = LittleEndian(bytes, at + 16, 2) + 1;
        const std::uint64_t data = LittleEndian(bytes, at + size - 4, 4);
        if (at != 0 && data != 0)
            starts.emplace_back(at, uncompressed);
        uncompressed += data;
        at += size;
    }
    std::string gzi;
    const auto put = [&gzi](std::uint64_t value) {
        for (int i = 0; i < 8; ++i)
            gzi += static_cast<char>(value >> (8 * i) & 0xff);
    };
    put(starts.size());
    for (const auto& [compressed, data] : starts) {
        put(compressed);
        put(data);
    }
    return gzi;
}

// Over a few blocks, with the writer's own block starts.
TEST(FastaIndexGzi, NamesEveryBlockStartOfTheRun) {
    TFakeFileSystem files;
    const std::vector<std::string> args{"-q",      "-s", "2",  "-l", "1000",    "-n", "300",
                                        "--level", "1",  "-j", "3",  "--index", "-o", "x.fa.gz"};
    RunInMemory(files, args);
    const std::string gzi = files.Files["x.fa.gz.gzi"];
    EXPECT_EQ(gzi, GziOfBgzf(files.Files["x.fa.gz"]));
    EXPECT_EQ(LittleEndian(gzi, 0, 8), 4u) << "300 records of over 1008 bytes take five blocks";
}

} // namespace
