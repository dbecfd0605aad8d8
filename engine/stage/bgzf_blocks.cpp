#include "engine/stage/bgzf_blocks.h"

#include <libdeflate.h>
#include <memory>

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kTrailerSize = 8;
constexpr std::size_t kMostData = 65536;

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The size of the block that starts `bytes`, from its BC field; 0 when it is no BGZF header
// (deflated, with the one extra subfield BC of two bytes, as htslib reads it) or announces a
// block too short to hold a header and a trailer, which the reader could never get past.
std::size_t BlockSize(std::string_view bytes) {
    if (static_cast<unsigned char>(bytes[0]) != 0x1f || static_cast<unsigned char>(bytes[1]) != 0x8b || bytes[2] != 8 ||
        bytes[3] != 4 || LittleEndian(bytes, 10, 2) != 6 || bytes[12] != 'B' || bytes[13] != 'C' ||
        LittleEndian(bytes, 14, 2) != 2)
        return 0;
    const std::size_t size = LittleEndian(bytes, 16, 2) + std::size_t{1};
    return size < kHeaderSize + kTrailerSize ? 0 : size;
}

} // namespace

std::optional<std::string> InflateBgzfBlock(std::string_view block) {
    if (block.size() < kHeaderSize + kTrailerSize || BlockSize(block) != block.size())
        return std::nullopt;
    const std::size_t size = LittleEndian(block, block.size() - 4, 4);
    if (size > kMostData)
        return std::nullopt;
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (decompressor == nullptr)
        return std::nullopt;
    std::string data(size, '\0');
    const std::string_view deflated = block.substr(kHeaderSize, block.size() - kHeaderSize - kTrailerSize);
    if (libdeflate_deflate_decompress(decompressor.get(), deflated.data(), deflated.size(), data.data(), size,
                                      nullptr) != LIBDEFLATE_SUCCESS ||
        libdeflate_crc32(0, data.data(), data.size()) != LittleEndian(block, block.size() - 8, 4))
        return std::nullopt;
    return data;
}

void TBgzfBlocks::Take(std::string_view bytes) {
    while (valid_ && !bytes.empty()) {
        // The header first, then the rest of the block it announces.
        const std::size_t want = held_.size() < kHeaderSize ? kHeaderSize : BlockSize(held_);
        if (want == 0) {
            valid_ = false;
            return;
        }
        const std::size_t taken = std::min(want - held_.size(), bytes.size());
        held_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (held_.size() < want || want == kHeaderSize)
            continue;
        const std::optional<std::string> data = InflateBgzfBlock(held_);
        held_.clear();
        if (!data) {
            valid_ = false;
            return;
        }
        data_(*data);
    }
}
