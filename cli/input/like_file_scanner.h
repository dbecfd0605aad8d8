#pragma once

// The FASTA/FASTQ structure of --like's input, read as it streams in: the bytes come in chunks
// of any size and only counts are kept, so a line of gigabytes or a decompressed bomb takes no
// more memory than a short record. What is counted is what htslib's kseq reader puts into its
// records' sequences: a header line starts a record ('>' or '@' at the start of a line), every
// following line up to the next header or a '+' line is sequence, and after a '+' line come
// quality lines until they are as long as the sequence (a CR before a line's LF is not
// counted, as kseq strips it). Unlike kseq, input that is not FASTA or FASTQ at all is refused:
// one that begins with anything but blanks and a header, or holds bytes that no text holds.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TKmerCounts;

class TLikeScanner {
public:
    // With `words`, the scanner also feeds it the letters of every record's sequence as it
    // streams, each sequence line without its line end (and without the CR that kseq strips),
    // and ends the record there at each header and at the end; `words` must outlive the scanner.
    explicit TLikeScanner(TKmerCounts* words = nullptr) : words_(words) {}

    // Takes the next bytes of the input; false once the input is refused (Fault says why), and
    // then for every later call.
    bool Take(std::string_view bytes);
    // At the end of the input; false when it is refused.
    bool Finish();

    // The a, c, g and t (u as t) counted so far, in this order.
    std::array<std::uint64_t, 4> Counts() const { return {counts_[0], counts_[1], counts_[2], counts_[3]}; }
    // Why the input is refused, without the file's name; empty while it is not.
    const std::string& Fault() const { return fault_; }

private:
    enum TState {
        lsLeading,   // before the first header: only blanks may come
        lsHeader,    // in a header line
        lsLineStart, // at the start of a line after a header or a sequence line
        lsSequence,  // in a sequence line
        lsPlus,      // in the '+' line of a FASTQ record
        lsQuality,   // in the quality lines
        lsHunt,      // after a FASTQ record: up to the next '>' or '@'
    };

    bool Refuse(std::string text);
    // Feeds the letters from `start` to `stop` of a sequence line to words_; `lineEnds` when the
    // line ends after them, `stripped` when kseq strips a CR there.
    void FeedWords(const unsigned char* start, const unsigned char* stop, bool lineEnds, bool stripped);
    void EndWords();
    void EndQualityLine();
    bool QualityDone();

    TState state_ = lsLeading;
    std::array<std::uint64_t, 5> counts_{}; // a, c, g, t and every other byte of a sequence
    std::uint64_t offset_ = 0;              // of the next byte taken
    // Of the record: the length of its sequence and of its quality, as kseq keeps them, and the
    // CRs that end either so far (kseq strips one at the end of each line it reads).
    std::uint64_t sequenceLength_ = 0;
    std::uint64_t qualityLength_ = 0;
    std::uint64_t trailingCarriageReturns_ = 0;
    bool qualityLineStarted_ = false;
    std::string fault_;
    TKmerCounts* const words_;
    // The CRs that ended the last bytes fed of the line: fed only should letters follow them.
    std::uint64_t heldCarriageReturns_ = 0;
};
