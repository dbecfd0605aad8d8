/*
 * Works out both index files by arithmetic on the record layout, without the output's bytes.
 * FaiLines finds the byte where its first record starts, and FaiLinesFrom then carries that
 * position from record to record by adding sizes. The .gzi part is separate: BlockStart gathers
 * offsets as blocks begin, and GziBytes writes out those gathered so far, in the order of the
 * calls.
 */
#include "engine/stage/fasta_index.h"

#include <algorithm>
#include <utility>

#include "engine/output/shape_layout.h"

namespace {

// Shifting gives the same bytes on any processor: 0x0102 becomes 02 01 and six zeros.
void PutLittleEndian(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

} // namespace

TFastaIndex::TFastaIndex(TRecordLayout layout, std::uint32_t first, std::uint32_t count, std::uint32_t length,
                         bool bgzf, std::shared_ptr<const TRecordShape> shape)
    : layout_(std::move(layout)), first_(first), count_(count), length_(length), bgzf_(bgzf), shape_(std::move(shape)) {
}

void TFastaIndex::BlockStart(std::uint64_t compressedOffset, std::uint64_t uncompressedOffset) {
    // Only the first block starts at compressed offset 0, and the .gzi leaves it out.
    if (compressedOffset != 0)
        blocks_.emplace_back(compressedOffset, uncompressedOffset);
}

std::string TFastaIndex::FaiLines(std::uint64_t from, std::uint64_t most) const {
    std::uint64_t start = 0;
    // Records of one length are summed by the layout at once; those of a shape differ in name and
    // length, so each earlier one is visited.
    if (!shape_)
        start = layout_.RunSize(first_, from, length_);
    else
        for (std::uint64_t i = 0; i < from; ++i)
            start += ShapeRecordSize(layout_, *shape_, static_cast<std::uint32_t>(first_ + i));
    return FaiLinesFrom(from, most, start);
}

std::string TFastaIndex::FaiLinesFrom(std::uint64_t from, std::uint64_t most, std::uint64_t& start) const {
    // With `from` at count_ or past it the loop does not run: no lines, and `start` stays as it
    // was.
    const std::uint64_t end = std::min<std::uint64_t>(count_, from + most);
    std::string lines;
    for (std::uint64_t i = from; i < end; ++i) {
        const auto number = static_cast<std::uint32_t>(first_ + i);
        const std::uint32_t length = shape_ ? shape_->Length(number) : length_;
        const std::string_view name = shape_ ? shape_->Name(number) : std::string_view();
        // An empty record has no line of letters, and samtools leaves it out of its index: a line
        // of 0 letters would make its readers divide by zero.
        if (length == 0) {
            // The record still takes up bytes in the file, so later offsets must move past it.
            start += layout_.RecordSize(number, length, name);
            continue;
        }
        // A record shorter than the width has its own length as its full line: at width 60, 150
        // letters give 60 and 50 give 50. Width 0 puts all letters on one line.
        const std::uint64_t lineBases = layout_.Width == 0 ? length : std::min(layout_.Width, length);
        const std::uint64_t letters = start + layout_.LetterOffset(number, 0, name);
        // Built by appending: GCC 12 warns wrongly about "\t" + a string.
        lines.append(layout_.HeaderText(number, name), 1).append(1, '\t');
        lines.append(std::to_string(length)).append(1, '\t');
        lines += std::to_string(letters);
        lines.append(1, '\t').append(std::to_string(lineBases)).append(1, '\t');
        lines.append(std::to_string(lineBases + layout_.LineEnd().size()));
        // samtools fqidx adds where the qualities start, past the letters' line and the "+" line.
        if (layout_.Fastq)
            lines.append(1, '\t').append(std::to_string(letters + length + layout_.RecordEnd(length).size()));
        lines += '\n';
        start += layout_.RecordSize(number, length, name);
    }
    return lines;
}

std::string TFastaIndex::GziBytes() const {
    std::string bytes;
    // The number of pairs comes first, then the pairs, every value in 8 bytes.
    PutLittleEndian(bytes, blocks_.size());
    for (const auto& [compressed, uncompressed] : blocks_) {
        PutLittleEndian(bytes, compressed);
        PutLittleEndian(bytes, uncompressed);
    }
    return bytes;
}
