#pragma once

// The nucleotides of a FASTA or FASTQ file, for --like. The file is read with htslib's readers:
// plain, gzip- or BGZF-compressed, or the standard input for "-". The letters of every record's
// sequence are counted: a, c, g and t in either case, u as t; every other letter is left out.

#include <array>
#include <cstdint>
#include <string>

#include "fields/errors.h"

// A file that could not be read as FASTA or FASTQ; the message names the file and says why.
class EUnreadableFile : public EError {
public:
    using EError::EError;
};

class TKmerCounts;

// The a, c, g and t (u counted as t) of the sequences in the file at `path`, in this order; with
// `words`, the words of the sequences are counted into it in the same read (like_file_scanner.h).
std::array<std::uint64_t, 4> CountNucleotides(const std::string& path, TKmerCounts* words = nullptr);
