// --shuffle in a build without htslib (a cross build): the file is never read.

#include "cli/input/shuffle_stream.h"

TShuffleStream::TShuffleStream(const std::string& path) : path_(path) {
    throw EUnreadableShuffleInput(path + ": this build of quilem-cli reads no FASTA or FASTQ (built without htslib)");
}

TShuffleStream::~TShuffleStream() = default;

bool TShuffleStream::Next(std::string&, std::uint64_t&, std::string*) {
    return false;
}
