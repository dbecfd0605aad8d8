#include "engine/stage/fasta_index.h"

#include <algorithm>
#include <utility>

namespace {

void PutLittleEndian(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

} // namespace

TFastaIndex::TFastaIndex(TRecordLayout layout, std::uint32_t first, std::uint32_t count, std::uint32_t length,
                         bool bgzf)
    : layout_(std::move(layout)), first_(first), count_(count), length_(length), bgzf_(bgzf) {}

void TFastaIndex::BlockStart(std::uint64_t compressedOffset, std::uint64_t uncompressedOffset) {
    if (compressedOffset != 0)
        blocks_.emplace_back(compressedOffset, uncompressedOffset);
}

std::string TFastaIndex::FaiLines(std::uint64_t from, std::uint64_t most) const {
    const std::uint64_t end = std::min<std::uint64_t>(count_, from + most);
    const std::uint64_t lineBases = layout_.Width == 0 ? length_ : std::min(layout_.Width, length_);
    // Built by appending: GCC 12 warns wrongly about "\t" + a string.
    std::string tail(1, '\t');
    tail.append(std::to_string(lineBases)).append(1, '\t');
    tail.append(std::to_string(lineBases + layout_.LineEnd().size()));
    std::string length(1, '\t');
    length.append(std::to_string(length_)).append(1, '\t');
    // samtools fqidx adds where the qualities start, past the letters' line and the "+" line.
    const std::uint64_t qualities = length_ + layout_.RecordEnd(length_).size();
    std::string lines;
    std::uint64_t start = layout_.RunSize(first_, from, length_);
    for (std::uint64_t i = from; i < end; ++i) {
        const auto number = static_cast<std::uint32_t>(first_ + i);
        const std::string header = layout_.HeaderText(number);
        const std::uint64_t letters = start + layout_.LetterOffset(number, 0);
        lines.append(header, 1).append(length);
        lines += std::to_string(letters);
        lines += tail;
        if (layout_.Fastq)
            lines.append(1, '\t').append(std::to_string(letters + qualities));
        lines += '\n';
        start += layout_.RecordSize(number, length_);
    }
    return lines;
}

std::string TFastaIndex::GziBytes() const {
    std::string bytes;
    PutLittleEndian(bytes, blocks_.size());
    for (const auto& [compressed, uncompressed] : blocks_) {
        PutLittleEndian(bytes, compressed);
        PutLittleEndian(bytes, uncompressed);
    }
    return bytes;
}
