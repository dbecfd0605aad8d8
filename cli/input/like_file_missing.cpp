// --like in a build without htslib (a cross build): the file is never read.

#include "cli/input/like_file.h"

std::array<std::uint64_t, 4> CountNucleotides(const std::string& path, TKmerCounts*) {
    throw EUnreadableFile(path + ": this build of quilem-cli reads no FASTA or FASTQ (built without htslib)");
}
