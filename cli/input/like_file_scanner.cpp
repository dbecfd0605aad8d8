/*
 * Counts the letters of FASTA or FASTQ text handed over in pieces and, given a word counter, feeds
 * it the sequences too. Take steps a state machine through each piece; state, lengths and CR
 * counts outlive the call, so a piece may end in mid-line. After a '+', quality lines are read
 * until they match the sequence's length. The first fault sticks. Finish must follow the last
 * piece, as it closes the last record and refuses a file with none.
 */
#include "cli/input/like_file_scanner.h"

#include <cstdio>

#include "engine/draw/kmer_counts.h"

namespace {

// What each byte is to the scanner: 0..3 for a, c, g and t (and u), a letter left out, the end
// of a line, or a byte that no text holds (the controls but tab, LF, VT, FF and CR, and DEL).
enum : std::uint8_t { kOther = 4, kLineEnd = 5, kBinary = 6 };

constexpr std::array<std::uint8_t, 256> ByteClasses() {
    std::array<std::uint8_t, 256> classes{};
    classes.fill(kOther);
    classes['a'] = classes['A'] = 0;
    classes['c'] = classes['C'] = 1;
    classes['g'] = classes['G'] = 2;
    classes['t'] = classes['T'] = classes['u'] = classes['U'] = 3;
    for (int byte = 0; byte < 0x20; ++byte)
        if (byte != '\t' && byte != '\v' && byte != '\f' && byte != '\r')
            classes[static_cast<std::size_t>(byte)] = kBinary;
    // Must come after the loop, which has just marked LF as binary with the other controls.
    classes['\n'] = kLineEnd;
    classes[0x7f] = kBinary;
    return classes;
}
constexpr std::array<std::uint8_t, 256> kByteClasses = ByteClasses();

using TBytes = const unsigned char*;

// The first line end or binary byte from `p` on, or `end`; the bytes before it counted.
TBytes CountedUpToLineEnd(TBytes p, TBytes end, std::array<std::uint64_t, 5>& counts) {
    for (; p != end; ++p) {
        const std::uint8_t kind = kByteClasses[*p];
        // Relies on the order of the classes: 0 to 4 index the counts, the two above stop the
        // scan.
        if (kind > kOther)
            break;
        ++counts[kind];
    }
    return p;
}

TBytes UpToLineEnd(TBytes p, TBytes end) {
    while (p != end && kByteClasses[*p] <= kOther)
        ++p;
    return p;
}

// The CRs that end the bytes from `begin` to `end`.
std::uint64_t TrailingCarriageReturns(TBytes begin, TBytes end) {
    std::uint64_t run = 0;
    while (end != begin && end[-1] == '\r') {
        --end;
        ++run;
    }
    return run;
}

std::string ByteText(unsigned char byte) {
    char text[16];
    if (byte >= 0x20 && byte < 0x7f)
        std::snprintf(text, sizeof text, "'%c'", byte);
    else
        std::snprintf(text, sizeof text, "byte 0x%02x", byte);
    return text;
}

bool IsBlank(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

constexpr const char* kQualityFault = "a FASTQ record's quality line is missing or not as long as its sequence";

} // namespace

// Returns false so that a caller can return it directly; a text that is not empty marks the
// scanner as failed.
bool TLikeScanner::Refuse(std::string text) {
    fault_ = std::move(text);
    return false;
}

// Trailing CRs are held back, since only later bytes tell whether they end the line. With "AC\r"
// in one piece and "G\n" in the next, AC is fed and the CR held, then a CR and G are fed. At a
// line end one held CR is dropped if `stripped`; any left are fed as a single CR, enough to break
// the context. Line ends are not fed, so words run on across lines.
void TLikeScanner::FeedWords(TBytes start, TBytes stop, bool lineEnds, bool stripped) {
    const std::uint64_t size = static_cast<std::uint64_t>(stop - start);
    const std::uint64_t returns = TrailingCarriageReturns(start, stop);
    if (returns < size) {
        // CRs within the line are bytes of the sequence, which break the context.
        if (heldCarriageReturns_ != 0)
            words_->Feed("\r");
        words_->Feed({reinterpret_cast<const char*>(start), static_cast<std::size_t>(size - returns)});
        heldCarriageReturns_ = returns;
    } else {
        heldCarriageReturns_ += returns;
    }
    if (lineEnds) {
        if (heldCarriageReturns_ > (stripped ? 1 : 0))
            words_->Feed("\r");
        heldCarriageReturns_ = 0;
    }
}

// Runs at a header, at '+' and at the end, so EndRecord may be reached with nothing fed since the
// last time.
void TLikeScanner::EndWords() {
    if (words_ != nullptr)
        words_->EndRecord();
    heldCarriageReturns_ = 0;
}

// kseq strips one CR at the end of each line that it reads into a string longer than one byte.
void TLikeScanner::EndQualityLine() {
    qualityLineStarted_ = false;
    if (qualityLength_ > 1 && trailingCarriageReturns_ > 0) {
        --qualityLength_;
        --trailingCarriageReturns_;
    }
}

bool TLikeScanner::QualityDone() {
    if (qualityLength_ != sequenceLength_)
        return Refuse(kQualityFault);
    state_ = lsHunt;
    return true;
}

bool TLikeScanner::Take(std::string_view bytes) {
    if (!fault_.empty())
        return false;
    const TBytes begin = reinterpret_cast<TBytes>(bytes.data());
    const TBytes end = begin + bytes.size();
    TBytes p = begin;
    while (p != end) {
        const unsigned char byte = *p;
        // The scans below stop at a binary byte without passing it, so this check meets it in
        // whatever state. With 262144 bytes taken before, index 10 here is reported as offset
        // 262154.
        if (kByteClasses[byte] == kBinary)
            return Refuse("not FASTA or FASTQ: binary data (" + ByteText(byte) + " at offset " +
                          std::to_string(offset_ + static_cast<std::uint64_t>(p - begin)) + ")");
        switch (state_) {
        case lsLeading:
            if (byte == '>' || byte == '@') {
                EndWords();
                state_ = lsHeader;
            } else if (!IsBlank(byte)) {
                return Refuse("not FASTA or FASTQ: it begins with " + ByteText(byte) + ", not with '>' or '@'");
            }
            ++p;
            break;
        // After a complete FASTQ record, bytes are skipped up to the next '>' or '@', even in
        // mid-line.
        case lsHunt:
            if (byte == '>' || byte == '@') {
                EndWords();
                state_ = lsHeader;
            }
            ++p;
            break;
        case lsHeader:
        case lsPlus:
            p = UpToLineEnd(p, end);
            if (p != end && *p == '\n') {
                ++p;
                if (state_ == lsHeader) {
                    state_ = lsLineStart;
                    sequenceLength_ = 0;
                    trailingCarriageReturns_ = 0;
                } else {
                    state_ = lsQuality;
                    qualityLength_ = 0;
                    trailingCarriageReturns_ = 0;
                    qualityLineStarted_ = false;
                }
            }
            break;
        case lsLineStart:
            if (byte == '>' || byte == '@') {
                EndWords();
                state_ = lsHeader;
                ++p;
            } else if (byte == '+') {
                EndWords();
                state_ = lsPlus;
                ++p;
            } else if (byte == '\n') {
                ++p; // an empty line
            } else {
                // The byte is left for the sequence state, which lasts until the line ends: a '>'
                // that opens the next piece in mid-line is no header.
                state_ = lsSequence;
            }
            break;
        case lsSequence: {
            const TBytes start = p;
            p = CountedUpToLineEnd(p, end, counts_);
            sequenceLength_ += static_cast<std::uint64_t>(p - start);
            const std::uint64_t run = TrailingCarriageReturns(start, p);
            // A piece that is all CRs, or empty because the LF came first, extends the earlier
            // run. "AC\r" then "\r\n" makes a run of 2 and a length of 4; the line end takes one
            // off each.
            trailingCarriageReturns_ =
                run == static_cast<std::uint64_t>(p - start) ? trailingCarriageReturns_ + run : run;
            const bool lineEnds = p != end && *p == '\n';
            // Must come before the lengths are reduced below, which the last argument foretells.
            if (words_ != nullptr)
                FeedWords(start, p, lineEnds, sequenceLength_ > 1 && trailingCarriageReturns_ > 0);
            if (lineEnds) {
                ++p;
                if (sequenceLength_ > 1 && trailingCarriageReturns_ > 0) {
                    --sequenceLength_;
                    --trailingCarriageReturns_;
                }
                state_ = lsLineStart;
            }
            break;
        }
        // A quality line may begin with '@' or '>', so only the length tells where the record
        // ends.
        case lsQuality: {
            qualityLineStarted_ = true;
            const TBytes start = p;
            p = UpToLineEnd(p, end);
            qualityLength_ += static_cast<std::uint64_t>(p - start);
            const std::uint64_t run = TrailingCarriageReturns(start, p);
            trailingCarriageReturns_ =
                run == static_cast<std::uint64_t>(p - start) ? trailingCarriageReturns_ + run : run;
            if (p != end && *p == '\n') {
                ++p;
                EndQualityLine();
                // Quality lines are read until they are as long as the sequence.
                if (qualityLength_ >= sequenceLength_ && !QualityDone()) {
                    offset_ += static_cast<std::uint64_t>(p - begin);
                    return false;
                }
            }
            break;
        }
        }
    }
    offset_ += bytes.size();
    return true;
}

bool TLikeScanner::Finish() {
    if (!fault_.empty())
        return false;
    EndWords();
    switch (state_) {
    case lsLeading:
        return Refuse("empty: no FASTA or FASTQ record");
    case lsPlus:
        return Refuse(kQualityFault);
    case lsQuality:
        // A last line without LF still loses its CR: "II\r" counts as 2.
        if (qualityLineStarted_)
            EndQualityLine();
        return QualityDone();
    // A record may end after its header or within its sequence, with or without an LF.
    default:
        return true;
    }
}
