#pragma once

// Writes a run's bytes as BGZF, the blocked gzip of samtools and bgzip: every gzip reader reads
// it, and samtools faidx can index it and read it by region. The blocks hold 65,280 bytes of the
// run each (the last one fewer), cut at fixed offsets of the run's bytes, so the output depends
// only on those bytes and the coder: the same for every number of threads. Each thread
// compresses the whole blocks of what it drew; a block that two parts share is compressed when
// the second part is passed on. The coder is the literal deflate coder (literal_deflate.h), made
// for nucleotide text, or libdeflate at a level, which at 1 gives the blocks of `bgzip -l 1`.
//
// Output without the end-of-file block (an empty block that readers take as the sign of a whole
// file) can be followed by more BGZF output: `cat` of such slices and a last one with the block
// is one BGZF file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/output/byte_stage.h"
#include "engine/output/record_ends.h"

class TBgzfWriter final : public TByteStage {
public:
    static constexpr std::size_t kBlockData = 0xff00;
    // Levels of libdeflate: 0 stores the bytes, 1 is the fastest compression, 12 the smallest.
    static constexpr int kMostLevel = 12;
    // Not a level of libdeflate: each block one deflate block of literals with its own Huffman
    // code (LiteralDeflate), the coder of compressed output without --level.
    static constexpr int kLiteralCoder = -1;
    // The 28 bytes of the empty block that ends a BGZF file.
    static const std::string_view kEndOfFileBlock;

    // Told of every block written: where it starts in the output and in the run's bytes, before
    // it is written. For a .gzi index.
    using TBlockStart = std::function<void(std::uint64_t compressedOffset, std::uint64_t uncompressedOffset)>;

    // `level`: one of libdeflate's, or kLiteralCoder.
    TBgzfWriter(int level, bool endOfFileBlock, TBlockStart blockStart = {});
    ~TBgzfWriter() override;

    std::unique_ptr<TWork> NewWork() override;
    void Prepare(TWork& work, std::uint64_t offset, std::string_view bytes) override;
    void Pass(TWork& work, TOutputFile& output) override;
    void Finish(TOutputFile& output) override;

    // For a run that failed, once nothing more is to be written: leaves `output` (open) a BGZF
    // file of the records that `ends` counts whole in the blocks that reached the file, with
    // the end-of-file block when the writer writes one. The block that holds the last of them
    // is read back and written anew holding only up to its end. Returns the records kept; none
    // when the file could not be made so, which leaves nothing whole in it.
    std::optional<TWholeRecords> KeepWholeRecords(TOutputFile& output, const TRecordEnds& ends);

    // The run's bytes passed on, and the compressed bytes written for them.
    std::uint64_t UncompressedBytes() const { return uncompressed_; }
    std::uint64_t CompressedBytes() const { return compressed_; }

    class TCompressor;

private:
    void WriteBlock(TOutputFile& output, std::string_view block, std::size_t dataSize);

    const int level_;
    const bool endOfFileBlock_;
    const TBlockStart blockStart_;
    std::unique_ptr<TCompressor> compressor_; // for the blocks that two parts share
    std::string carry_;                       // the start of a block that the next part ends
    std::uint64_t uncompressed_ = 0;
    std::uint64_t compressed_ = 0;
    // Where each block written ends in the output; every block but the last holds kBlockData.
    std::vector<std::uint64_t> blockEnds_;
};
