// BGZF blocks read back: blocks that htslib's own writer made, whole, spoiled and cut at each
// boundary, taken in any pieces; and htslib's reader over a file that the run's writer made,
// cut at its block boundaries and a byte either side.

#include "engine/stage/bgzf_blocks.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <htslib/bgzf.h>
#include <htslib/hts_log.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stage/bgzf_writer.h"
#include "tests/support/memory_run.h"
#include "tests/support/temp_folder.h"

namespace {

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Where each block of a BGZF file starts, by its BSIZE field, and the file's end.
std::vector<std::size_t> BlockStarts(std::string_view bytes) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at + 18 <= bytes.size(); at += LittleEndian(bytes, at + 16, 2) + std::size_t{1})
        starts.push_back(at);
    starts.push_back(bytes.size());
    return starts;
}

// Letters that deflate does not squeeze to nothing.
std::string Letters(std::size_t size, std::uint32_t seed) {
    std::string letters(size, '\0');
    for (char& letter : letters) {
        seed = seed * 1664525u + 1013904223u;
        letter = "acgt\n"[(seed >> 24) % 5];
    }
    return letters;
}

// A BGZF file by htslib: its writer's blocks end where each piece ends (a piece longer than a
// block fills whole blocks first), then the end-of-file block.
struct THtslibFile {
    std::string Bytes;
    std::string Data;
    std::vector<std::size_t> Starts;     // of each block, and the file's end
    std::vector<std::size_t> DataStarts; // the data before each block, and all of it
};

THtslibFile HtslibFile(const std::vector<std::size_t>& pieces) {
    TTempFolder folder;
    const std::string name = folder / "h.gz";
    BGZF* const file = bgzf_open(name.c_str(), "w6");
    EXPECT_NE(file, nullptr);
    THtslibFile made;
    for (const std::size_t size : pieces) {
        const std::string piece = Letters(size, static_cast<std::uint32_t>(made.Data.size() + 1));
        EXPECT_EQ(bgzf_write(file, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        EXPECT_EQ(bgzf_flush(file), 0);
        made.Data += piece;
    }
    EXPECT_EQ(bgzf_close(file), 0);
    made.Bytes = ReadFile(name);
    made.Starts = BlockStarts(made.Bytes);
    std::size_t data = 0;
    for (std::size_t i = 0; i + 1 < made.Starts.size(); ++i) {
        made.DataStarts.push_back(data);
        data += LittleEndian(made.Bytes, made.Starts[i + 1] - 4, 4);
    }
    made.DataStarts.push_back(data);
    return made;
}

// One byte, a block's worth exactly, a piece over two blocks, and a short one.
const THtslibFile& Sample() {
    static const THtslibFile sample = HtslibFile({1, 0xff00, 70000, 300});
    return sample;
}

TEST(InflateBgzfBlock, EachBlockOfHtslibGivesItsData) {
    const THtslibFile& file = Sample();
    ASSERT_EQ(file.Starts.size(), 7u) << "five blocks of data, the end-of-file block and the end";
    for (std::size_t i = 0; i + 1 < file.Starts.size(); ++i) {
        const std::string_view block =
            std::string_view(file.Bytes).substr(file.Starts[i], file.Starts[i + 1] - file.Starts[i]);
        const std::optional<std::string> data = InflateBgzfBlock(block);
        ASSERT_TRUE(data) << "block " << i;
        EXPECT_TRUE(*data == file.Data.substr(file.DataStarts[i], file.DataStarts[i + 1] - file.DataStarts[i]))
            << "block " << i;
    }
    EXPECT_EQ(std::string_view(file.Bytes).substr(file.Starts[5]), TBgzfWriter::kEndOfFileBlock);
}

struct TSpoiledCase {
    const char* Name;
    std::size_t At; // from the block's start; past its end: from its end back
    int Add;        // added to the byte there; 0: the byte is removed
};

void PrintTo(const TSpoiledCase& c, std::ostream* out) {
    *out << c.Name;
}

constexpr std::size_t kFromEnd = 1000000;

const TSpoiledCase kSpoiledCases[] = {
    {"gzip_magic", 0, 1},
    {"not_deflate", 2, 1},
    {"no_extra_field_flag", 3, -4},
    {"extra_length", 10, 1},
    {"subfield_not_bc", 12, 1},
    {"subfield_length", 14, 1},
    {"block_size_one_more", 16, 1},
    {"block_size_one_less", 16, -1},
    {"deflated_data", 20, 0x55},
    {"crc", kFromEnd + 8, 1},
    {"data_size_one_more", kFromEnd + 4, 1},
    {"data_size_one_less", kFromEnd + 4, -1},
    {"last_byte_missing", kFromEnd + 1, 0},
};

class InflateBgzfBlockSpoiled : public testing::TestWithParam<TSpoiledCase> {};

TEST_P(InflateBgzfBlockSpoiled, GivesNothing) {
    const TSpoiledCase& c = GetParam();
    const THtslibFile& file = Sample();
    // The last block of data: 300 bytes.
    std::string block = file.Bytes.substr(file.Starts[4], file.Starts[5] - file.Starts[4]);
    ASSERT_TRUE(InflateBgzfBlock(block));
    const std::size_t at = c.At >= kFromEnd ? block.size() - (c.At - kFromEnd) : c.At;
    if (c.Add == 0)
        block.erase(at, 1);
    else
        block[at] = static_cast<char>(block[at] + c.Add);
    EXPECT_EQ(InflateBgzfBlock(block), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, InflateBgzfBlockSpoiled, testing::ValuesIn(kSpoiledCases),
                         [](const testing::TestParamInfo<TSpoiledCase>& info) { return std::string(info.param.Name); });

struct TTaken {
    std::string Data;
    bool Whole = false;
};

TTaken TakeInPieces(std::string_view bytes, std::size_t piece) {
    TTaken taken;
    TBgzfBlocks blocks([&taken](std::string_view data) { taken.Data += data; });
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        blocks.Take(bytes.substr(at, piece));
    taken.Whole = blocks.Whole();
    return taken;
}

// In pieces of one byte, of a header's size, of a size prime to everything, and whole.
TEST(BgzfBlocks, WholeFileInPiecesOfAnySize) {
    const THtslibFile& file = Sample();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{18}, std::size_t{4093}, file.Bytes.size()}) {
        const TTaken taken = TakeInPieces(file.Bytes, piece);
        EXPECT_TRUE(taken.Whole) << "pieces of " << piece;
        EXPECT_TRUE(taken.Data == file.Data) << "pieces of " << piece;
    }
}

// Cut in two at each block's start and around it, inside its header and just past it: the
// pieces are one file all the same.
TEST(BgzfBlocks, TwoPiecesCutAroundEachBoundary) {
    const THtslibFile& file = Sample();
    const std::string_view bytes = file.Bytes;
    for (const std::size_t start : file.Starts)
        for (const std::size_t from : {start - 1, start, start + 1, start + 17, start + 18, start + 19}) {
            if (from == 0 || from >= bytes.size())
                continue;
            TTaken taken;
            TBgzfBlocks blocks([&taken](std::string_view data) { taken.Data += data; });
            blocks.Take(bytes.substr(0, from));
            blocks.Take(bytes.substr(from));
            EXPECT_TRUE(blocks.Whole()) << "cut at " << from;
            EXPECT_TRUE(taken.Data == file.Data) << "cut at " << from;
        }
}

// A file that ends at a block's end is whole; a byte short of it or past it, it is not, and the
// data handed on is that of the whole blocks before.
TEST(BgzfBlocks, FileCutAtEachBoundaryAndAByteEitherSide) {
    const THtslibFile& file = Sample();
    for (std::size_t i = 1; i < file.Starts.size(); ++i) {
        const std::size_t boundary = file.Starts[i];
        for (const std::size_t end : {boundary - 1, boundary, boundary + 1}) {
            if (end > file.Bytes.size())
                continue;
            const TTaken taken = TakeInPieces(std::string_view(file.Bytes).substr(0, end), 1000);
            const std::size_t blocks = end < boundary ? i - 1 : i;
            EXPECT_EQ(taken.Whole, end == boundary) << "cut at " << end;
            EXPECT_TRUE(taken.Data == file.Data.substr(0, file.DataStarts[blocks])) << "cut at " << end;
        }
    }
}

struct TBadHeaderCase {
    const char* Name;
    std::size_t BlockSize; // what BSIZE + 1 says
};

void PrintTo(const TBadHeaderCase& c, std::ostream* out) {
    *out << c.Name;
}

// Headers whose BSIZE cannot be that of a block: the reader says the file is not whole, and
// returns, however many bytes follow.
const TBadHeaderCase kBadHeaderCases[] = {
    {"size_1", 1},
    {"size_of_the_header_alone", 18},
    {"size_short_of_a_trailer", 25},
};

class BgzfBlocksBadHeader : public testing::TestWithParam<TBadHeaderCase> {};

TEST_P(BgzfBlocksBadHeader, IsNotWhole) {
    const THtslibFile& file = Sample();
    std::string bytes = file.Bytes.substr(0, file.Starts[1]);
    std::string header = file.Bytes.substr(file.Starts[1], 18);
    header[16] = static_cast<char>((GetParam().BlockSize - 1) & 0xff);
    header[17] = static_cast<char>((GetParam().BlockSize - 1) >> 8);
    bytes += header + std::string(40, 'x');
    for (const std::size_t piece : {std::size_t{1}, bytes.size()}) {
        const TTaken taken = TakeInPieces(bytes, piece);
        EXPECT_FALSE(taken.Whole) << "pieces of " << piece;
        EXPECT_TRUE(taken.Data == file.Data.substr(0, file.DataStarts[1])) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BgzfBlocksBadHeader, testing::ValuesIn(kBadHeaderCases),
                         [](const testing::TestParamInfo<TBadHeaderCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(BgzfBlocks, BytesAfterTheLastBlockAreNotABlock) {
    const THtslibFile& file = Sample();
    const TTaken taken = TakeInPieces(file.Bytes + std::string(30, '\0'), 1000);
    EXPECT_FALSE(taken.Whole);
    EXPECT_TRUE(taken.Data == file.Data);
}

// What htslib reads of `bytes`, whose data is `size` bytes in blocks of the run's writer: the
// data and whether it read to the end without an error. Each read asks for one block's data, so
// that a read that fails (and keeps nothing of its own) loses no block before.
struct THtslibRead {
    std::string Data;
    bool Clean = false;
};

THtslibRead ReadWithHtslib(const std::string& bytes, std::size_t size) {
    TTempFolder folder;
    WriteFile(folder / "x.gz", bytes);
    THtslibRead read;
    BGZF* const file = bgzf_open((folder / "x.gz").c_str(), "r");
    if (file == nullptr)
        return read;
    std::string buffer(TBgzfWriter::kBlockData, '\0');
    ssize_t got = 0;
    do {
        const std::size_t left = size - std::min(size, read.Data.size());
        got = bgzf_read(file, buffer.data(), left != 0 ? std::min(left, buffer.size()) : buffer.size());
        if (got > 0)
            read.Data.append(buffer, 0, static_cast<std::size_t>(got));
    } while (got > 0);
    read.Clean = got == 0;
    // A close after a failed read tells of that failure again.
    EXPECT_EQ(bgzf_close(file) == 0, read.Clean);
    return read;
}

// The run's writer at --level 1: htslib reads a file cut at a block's end as the run's first
// blocks of 65,280 bytes each, and one cut a byte short or past it as damaged after them.
TEST(BgzfBlocks, HtslibReadsTheRunsFileCutAtItsBlocks) {
    hts_set_log_level(HTS_LOG_OFF);
    const std::vector<std::string> args{"-q", "-s", "4", "-l", "1000", "-n", "200", "-j", "2"};
    TFakeFileSystem files;
    std::vector<std::string> compressed = args;
    compressed.insert(compressed.end(), {"--level", "1", "-o", "x.fa.gz"});
    RunInMemory(files, compressed);
    std::vector<std::string> plain = args;
    plain.insert(plain.end(), {"-o", "x.fa"});
    RunInMemory(files, plain);
    const std::string& bytes = files.Files["x.fa.gz"];
    const std::string& data = files.Files["x.fa"];
    const std::vector<std::size_t> starts = BlockStarts(bytes);
    ASSERT_EQ(starts.size(), 6u) << "four blocks of data, the end-of-file block and the end";
    const THtslibRead whole = ReadWithHtslib(bytes, data.size());
    EXPECT_TRUE(whole.Clean);
    EXPECT_TRUE(whole.Data == data);
    for (std::size_t i = 1; i < starts.size(); ++i)
        for (const std::size_t end : {starts[i] - 1, starts[i], starts[i] + 1}) {
            if (end > bytes.size())
                continue;
            const std::size_t blocks = end < starts[i] ? i - 1 : i;
            const THtslibRead read = ReadWithHtslib(bytes.substr(0, end), data.size());
            EXPECT_EQ(read.Clean, end == starts[i]) << "cut at " << end;
            EXPECT_TRUE(read.Data == data.substr(0, blocks * TBgzfWriter::kBlockData)) << "cut at " << end;
            // The reader of a failed run's file agrees.
            const TTaken taken = TakeInPieces(std::string_view(bytes).substr(0, end), 4096);
            EXPECT_EQ(taken.Whole, read.Clean) << "cut at " << end;
            EXPECT_TRUE(taken.Data == read.Data) << "cut at " << end;
        }
}

} // namespace
