#include "cli/output/fasta_index_files.h"

#include <cstdint>

#include "cli/output/side_file.h"
#include "engine/stage/fasta_index.h"

void WriteFastaIndex(const TFastaIndex& index, TSideFile& fai, TSideFile* gzi) {
    // Records go out some thousands at a time, so that an index of millions needs no more memory.
    constexpr std::uint64_t kRecordsAtOnce = 16384;
    std::uint64_t start = 0;
    for (std::uint64_t from = 0; from < index.Records(); from += kRecordsAtOnce)
        fai.Write(index.FaiLinesFrom(from, kRecordsAtOnce, start));
    if (index.Bgzf() && gzi != nullptr)
        gzi->Write(index.GziBytes());
    fai.Commit();
    if (index.Bgzf() && gzi != nullptr)
        gzi->Commit();
}
