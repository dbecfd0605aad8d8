#pragma once

// The records of a FASTA or FASTQ file one after the other, through htslib's reader (plain,
// gzip- or BGZF-compressed), each one's letters read into a string or only counted: a record's
// name is its header's first word, its letters the bytes of its sequence other than blanks and
// line ends, as samtools faidx counts them, and a FASTQ record's qualities are read past. For
// use from one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fields/errors.h"

struct BGZF;
struct THtslibCalls;

// A file that could not be read; the message names it and, where it is in one, the line, and
// says why.
class EUnreadableShuffleInput : public EError {
public:
    using EError::EError;
};

class TShuffleStream {
public:
    // Throws EUnreadableShuffleInput, as Next does.
    explicit TShuffleStream(const std::string& path);
    ~TShuffleStream();
    TShuffleStream(const TShuffleStream&) = delete;
    TShuffleStream& operator=(const TShuffleStream&) = delete;

    // The next record's name and length, and its letters when `letters` is given; false at the
    // end of the file.
    bool Next(std::string& name, std::uint64_t& length, std::string* letters);

private:
    int Get();
    // The next chunk into the buffer; false at the end of the file.
    bool Refill();
    [[noreturn]] void Fail(const std::string& why) const;

    const std::string path_;
    const THtslibCalls* calls_ = nullptr;
    BGZF* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    // The last byte read is read again: the mark of the next record's header.
    bool again_ = false;
    bool first_ = true;
    std::uint64_t line_ = 0;
};
