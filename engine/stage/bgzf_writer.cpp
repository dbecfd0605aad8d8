/*
 * Turns a run's bytes into BGZF blocks cut at multiples of kBlockData, keeping the work that can
 * go side by side apart from the work that needs an order. Prepare splits a part into head, whole
 * blocks and tail and compresses the whole blocks into its own TBgzfWork, changing nothing in the
 * writer. Pass must then take the parts in the order of their offsets, because carry_ joins one
 * part's tail to the next part's head. Finish writes what carry_ still holds, after the last Pass.
 * WriteBlock records where each block ends, and KeepWholeRecords uses those ends to cut a failed
 * run's file back.
 */
#include "engine/stage/bgzf_writer.h"

#include <algorithm>
#include <array>
#include <libdeflate.h>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "engine/stage/bgzf_blocks.h"
#include "engine/stage/literal_deflate.h"
#include "fields/errors.h"

namespace {

// A block: the gzip header with the BC field that holds the block's size, the deflated data,
// the CRC-32 and the size of the data. Headers are bgzip's, so that equal data gives equal files.
constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kTrailerSize = 8;
constexpr std::size_t kMostBlock = 65536;
// Gives 16 of the 18 bytes; the last two start as zero and Framed fills them in for each block.
constexpr std::array<unsigned char, kHeaderSize> kHeader{0x1f, 0x8b, 8, 4, 0, 0, 0, 0, 0, 0xff, 6, 0, 'B', 'C', 2, 0};

void PutLittleEndian(char* out, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

constexpr char kEndBlock[] = "\x1f\x8b\x08\x04\x00\x00\x00\x00\x00\xff\x06\x00\x42\x43\x02\x00\x1b\x00\x03\x00\x00\x00"
                             "\x00\x00\x00\x00\x00\x00";

} // namespace

// The length is given because the literal has zero bytes inside, where a plain C string would end;
// the 1 taken off is the literal's closing zero.
const std::string_view TBgzfWriter::kEndOfFileBlock(kEndBlock, sizeof kEndBlock - 1);

// The literal deflate coder, or libdeflate's compressor at one level and a storing one for data
// that the level would make larger than a block holds.
class TBgzfWriter::TCompressor {
public:
    // literal_ is declared before the two pointers, so it is already set when their initializers
    // read it.
    explicit TCompressor(int level)
        : literal_(level == kLiteralCoder), level_(literal_ ? nullptr : libdeflate_alloc_compressor(level)),
          store_(literal_ ? nullptr : libdeflate_alloc_compressor(0)) {
        if (literal_)
            literalCoder_.emplace();
        static_assert(kHeaderSize + LiteralDeflateBound(kBlockData) + kTrailerSize <= kMostBlock);
        if (!literal_ && (level_ == nullptr || store_ == nullptr)) {
            // A constructor that throws gets no destructor call, so whichever of the two was
            // allocated is freed here.
            Free();
            throw std::bad_alloc();
        }
    }
    ~TCompressor() { Free(); }
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // Writes the block of `data` (at most kBlockData bytes) at `out`, which has room for
    // kMostBlock; returns its size.
    std::size_t Block(std::string_view data, char* out) {
        char* const deflated = out + kHeaderSize;
        const std::size_t room = kMostBlock - kHeaderSize - kTrailerSize;
        if (literal_)
            return Framed(data, out, literalCoder_->Block(data, deflated));
        std::size_t size = libdeflate_deflate_compress(level_, data.data(), data.size(), deflated, room);
        // libdeflate returns 0 when the result does not fit in `room`. Storing always fits: 65,280
        // bytes fit one stored deflate block, which adds 5 bytes, and 65,285 is below the 65,510
        // of room.
        if (size == 0)
            size = libdeflate_deflate_compress(store_, data.data(), data.size(), deflated, room);
        return Framed(data, out, size);
    }

private:
    // Puts the header and the trailer around the `size` deflated bytes of `data` at out + kHeaderSize.
    static std::size_t Framed(std::string_view data, char* out, std::size_t size) {
        char* const deflated = out + kHeaderSize;
        std::copy(kHeader.begin(), kHeader.end(), out);
        const std::size_t block = kHeaderSize + size + kTrailerSize;
        // The field holds the block's size less one, so that even the largest block, 65,536 bytes,
        // fits two bytes as 65,535.
        PutLittleEndian(out + 16, static_cast<std::uint32_t>(block - 1), 2);
        PutLittleEndian(deflated + size, libdeflate_crc32(0, data.data(), data.size()), 4);
        PutLittleEndian(deflated + size + 4, static_cast<std::uint32_t>(data.size()), 4);
        return block;
    }

    void Free() {
        libdeflate_free_compressor(level_);
        libdeflate_free_compressor(store_);
    }

    const bool literal_;
    std::optional<TLiteralDeflate> literalCoder_;
    libdeflate_compressor* level_;
    libdeflate_compressor* store_;
};

namespace {

// What one part carries from Prepare to Pass. It has a compressor of its own because a libdeflate
// compressor must not be used by two threads at once. Head and Tail are views into the bytes given
// to Prepare, so those must stay in place until Pass has copied them.
class TBgzfWork final : public TByteStage::TWork {
public:
    explicit TBgzfWork(int level) : Compressor(level) {}

    TBgzfWriter::TCompressor Compressor;
    std::string_view Head;            // ends the block that the part before started
    std::string_view Tail;            // starts the block that the part after ends
    std::uint64_t WholeOffset = 0;    // where the whole blocks start in the run's bytes
    std::vector<char> Blocks;         // the whole blocks, compressed, one after another
    std::vector<std::uint32_t> Sizes; // their compressed sizes
};

} // namespace

TBgzfWriter::TBgzfWriter(int level, bool endOfFileBlock, TBlockStart blockStart)
    : level_(level), endOfFileBlock_(endOfFileBlock), blockStart_(std::move(blockStart)),
      compressor_(std::make_unique<TCompressor>(level)) {
    carry_.reserve(kBlockData);
}

// Defined here because the unique_ptr member needs the complete TCompressor to delete it.
TBgzfWriter::~TBgzfWriter() = default;

std::unique_ptr<TByteStage::TWork> TBgzfWriter::NewWork() {
    return std::make_unique<TBgzfWork>(level_);
}

void TBgzfWriter::Prepare(TWork& base, std::uint64_t offset, std::string_view bytes) {
    auto& work = static_cast<TBgzfWork&>(base);
    const std::size_t intoBlock = static_cast<std::size_t>(offset % kBlockData);
    // For 200,000 bytes at offset 100,000: intoBlock is 34,720, so the head is 30,560 bytes, two
    // whole blocks follow and 38,880 bytes are the tail. A part too short to reach the block's end
    // is all head.
    const std::size_t head = std::min(bytes.size(), intoBlock == 0 ? 0 : kBlockData - intoBlock);
    work.Head = bytes.substr(0, head);
    bytes.remove_prefix(head);
    const std::size_t whole = bytes.size() / kBlockData;
    work.Tail = bytes.substr(whole * kBlockData);
    work.WholeOffset = offset + head;
    work.Sizes.clear();
    // Only ever grows, so a reused work object keeps its memory. Each block finds kMostBlock bytes
    // free at `used`, since those before it took at most that much each.
    if (work.Blocks.size() < whole * kMostBlock)
        work.Blocks.resize(whole * kMostBlock);
    std::size_t used = 0;
    for (std::size_t i = 0; i < whole; ++i) {
        const std::size_t size = work.Compressor.Block(bytes.substr(i * kBlockData, kBlockData), &work.Blocks[used]);
        work.Sizes.push_back(static_cast<std::uint32_t>(size));
        used += size;
    }
}

void TBgzfWriter::Pass(TWork& base, TOutputFile& output) {
    auto& work = static_cast<TBgzfWork&>(base);
    carry_.append(work.Head);
    // On entry carry_ holds the part's offset modulo kBlockData. If the head does not fill the
    // block, the part has no whole blocks and no tail, and the next part goes on filling it.
    if (carry_.size() == kBlockData) {
        std::array<char, kMostBlock> block;
        const std::size_t size = compressor_->Block(carry_, block.data());
        WriteBlock(output, std::string_view(block.data(), size), kBlockData);
        carry_.clear();
    }
    std::size_t at = 0;
    for (const std::uint32_t size : work.Sizes) {
        WriteBlock(output, std::string_view(&work.Blocks[at], size), kBlockData);
        at += size;
    }
    carry_.append(work.Tail);
}

void TBgzfWriter::Finish(TOutputFile& output) {
    if (!carry_.empty()) {
        std::array<char, kMostBlock> block;
        const std::size_t size = compressor_->Block(carry_, block.data());
        WriteBlock(output, std::string_view(block.data(), size), carry_.size());
        carry_.clear();
    }
    if (endOfFileBlock_) {
        output.Write(kEndOfFileBlock);
        compressed_ += kEndOfFileBlock.size();
    }
}

void TBgzfWriter::WriteBlock(TOutputFile& output, std::string_view block, std::size_t dataSize) {
    // Called before the counters move, so it gets the block's start; they move only once Write has
    // returned.
    if (blockStart_)
        blockStart_(compressed_, uncompressed_);
    output.Write(block);
    compressed_ += block.size();
    uncompressed_ += dataSize;
    blockEnds_.push_back(compressed_);
}

std::optional<TWholeRecords> TBgzfWriter::KeepWholeRecords(TOutputFile& output, const TRecordEnds& ends) {
    try {
        // The blocks that reached the file whole, and the run's bytes they hold.
        const std::uint64_t inFile = output.HandedOver();
        // upper_bound also counts a block that ends exactly at inFile; one that is only partly
        // there is left out.
        const auto blocks = static_cast<std::size_t>(std::upper_bound(blockEnds_.begin(), blockEnds_.end(), inFile) -
                                                     blockEnds_.begin());
        const std::uint64_t data = std::min<std::uint64_t>(std::uint64_t{blocks} * kBlockData, uncompressed_);
        const TWholeRecords whole = ends.Within(data);
        if (whole.End == 0) {
            output.CutBack(0);
        } else {
            // The block with the last kept byte. For End 100,000 it is block 1, whose first 34,720
            // bytes are kept; the 1 taken off makes End 65,280 fall in block 0, which then stays
            // as it is.
            const auto last = static_cast<std::size_t>((whole.End - 1) / kBlockData);
            const std::uint64_t start = last == 0 ? 0 : blockEnds_[last - 1];
            const std::uint64_t dataStart = std::uint64_t{last} * kBlockData;
            const std::uint64_t dataEnd = std::min<std::uint64_t>(dataStart + kBlockData, uncompressed_);
            if (whole.End == dataEnd) {
                output.CutBack(blockEnds_[last]);
            } else {
                std::string block(static_cast<std::size_t>(blockEnds_[last] - start), '\0');
                std::size_t read = 0;
                // A read may give fewer bytes than asked for, so it goes on from there; one of 0
                // bytes gives up instead of looping forever.
                for (std::size_t at = 0; at < block.size(); at += read)
                    if (output.ReadBack(start + at, std::span<char>(block).subspan(at), read) != 0 || read == 0)
                        return std::nullopt;
                const std::optional<std::string> held = InflateBgzfBlock(block);
                if (!held || held->size() != dataEnd - dataStart)
                    return std::nullopt;
                std::array<char, kMostBlock> anew;
                const std::size_t size = compressor_->Block(
                    std::string_view(*held).substr(0, static_cast<std::size_t>(whole.End - dataStart)), anew.data());
                // Cut only after the block has been read, checked and compressed anew, since the
                // cut drops its old bytes.
                output.CutBack(start);
                output.Write(std::string_view(anew.data(), size));
            }
        }
        if (endOfFileBlock_)
            output.Write(kEndOfFileBlock);
        output.Flush();
        return whole;
    } catch (const EError&) {
        return std::nullopt;
    }
}
