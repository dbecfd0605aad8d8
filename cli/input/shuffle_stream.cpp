/*
 * Reads FASTA and FASTQ records one after another from a plain or compressed file through htslib,
 * holding one chunk of it at a time. Next parses a whole record and leaves the stream at the
 * following header, so it must be called in order and there is no way back. Header and quality
 * lines go byte by byte through Get, while sequence lines are scanned straight from the buffer;
 * both share at_, size_ and Refill. Errors are thrown as EUnreadableShuffleInput and end the
 * reading.
 */
#include "cli/input/shuffle_stream.h"

#include <cerrno>
#include <cstring>
#include <htslib/bgzf.h>
#include <htslib/hts_log.h>
#include <sys/types.h>

#include "cli/input/htslib_calls.h"
#include "engine/output/record_shape.h"

namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;
// The largest 32-bit number, so that callers can store a length in 32 bits.
constexpr std::uint64_t kLongestRecord = 4294967295u;
constexpr std::size_t kLongestName = 4096;

bool IsBlank(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\v' || byte == '\f';
}

} // namespace

TShuffleStream::TShuffleStream(const std::string& path) : path_(path), calls_(HtslibCalls()), buffer_(kChunk) {
    if (calls_ == nullptr)
        throw EUnreadableShuffleInput(path + ": reading it takes htslib, and this system has no " + HtslibName());
    // htslib writes its own complaints to stderr; the failures are told here, once.
    calls_->SetLogLevel(HTS_LOG_OFF);
    // Cleared so that a failure which sets no errno is not reported with an older call's reason.
    errno = 0;
    file_ = calls_->Open(path.c_str(), "r");
    if (file_ == nullptr)
        throw EUnreadableShuffleInput(path + ": " + (errno != 0 ? std::strerror(errno) : "cannot be opened"));
}

TShuffleStream::~TShuffleStream() {
    if (file_ != nullptr)
        calls_->Close(file_);
}

// Overwrites the chunk, so it may only be called once all of it has been used. Returns false at
// the file's end.
bool TShuffleStream::Refill() {
    errno = 0;
    const ssize_t read = calls_->Read(file_, buffer_.data(), buffer_.size());
    if (read < 0) {
        // errno tells the reason only when htslib flags an I/O error; other failures come from the
        // data itself.
        const int error = (file_->errcode & BGZF_ERR_IO) != 0 ? errno : 0;
        throw EUnreadableShuffleInput(path_ + ": " +
                                      (error != 0 ? std::strerror(error) : "damaged or cut-short compressed data"));
    }
    at_ = 0;
    size_ = static_cast<std::size_t>(read);
    return size_ != 0;
}

int TShuffleStream::Get() {
    // Gives the last byte once more. It is still at at_ - 1, because no Refill comes between
    // setting again_ and this call.
    if (again_) {
        again_ = false;
        return static_cast<unsigned char>(buffer_[at_ - 1]);
    }
    if (at_ == size_ && !Refill())
        return -1;
    // Read as unsigned, so that a byte of 255 is not mistaken for the -1 that marks the end.
    return static_cast<unsigned char>(buffer_[at_++]);
}

void TShuffleStream::Fail(const std::string& why) const {
    throw EUnreadableShuffleInput(path_ + ": line " + std::to_string(line_) + ": " + why);
}

// Returns false only at the file's end, where a record would begin. `length` counts letters the
// same way whether or not `letters` is given, so a counting pass and a storing pass agree.
bool TShuffleStream::Next(std::string& name, std::uint64_t& length, std::string* letters) {
    int byte = Get();
    if (first_) {
        first_ = false;
        while (byte >= 0 && IsBlank(byte)) {
            line_ += byte == '\n' ? 1 : 0;
            byte = Get();
        }
        if (byte >= 0 && byte != '>' && byte != '@') {
            ++line_;
            Fail("no FASTA or FASTQ: it does not begin with > or @");
        }
    }
    if (byte < 0)
        return false;
    const bool fastq = byte == '@';
    ++line_;
    name.clear();
    for (byte = Get(); byte >= 0 && !IsBlank(byte); byte = Get()) {
        // Tested before the byte is added: a name of 4096 bytes passes, and the 4097th is refused.
        if (name.size() == kLongestName)
            Fail("a name longer than " + std::to_string(kLongestName) + " bytes");
        name.push_back(static_cast<char>(byte));
    }
    while (byte >= 0 && byte != '\n')
        byte = Get();
    if (name.empty())
        Fail("a record without a name");
    if (!IsValidRecordName(name))
        Fail("a name that is not printable ASCII: " + name);
    length = 0;
    if (letters != nullptr)
        letters->clear();
    // The sequence's lines, up to the next header, or in FASTQ up to the + line: a line at a
    // time from the buffer, its blanks taken out after.
    const char mark = fastq ? '+' : '>';
    for (;;) {
        if (at_ == size_ && !Refill())
            break;
        // Tested only at a line's start and not consumed. In FASTQ a > here is an ordinary letter,
        // as only + ends the sequence.
        if (buffer_[at_] == mark)
            break; // the next header, or the + line, read again by what follows
        const char* from = buffer_.data() + at_;
        const char* end = buffer_.data() + size_;
        const auto* newline = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
        // A line that the buffer's end cuts goes on in the next chunk, without a mark at its start.
        for (const char* stop = newline != nullptr ? newline : end;;) {
            const std::size_t before = letters != nullptr ? letters->size() : 0;
            std::uint64_t kept = 0;
            if (letters != nullptr) {
                // Appends the raw stretch, then closes the gaps in place: "AC GT" and a carriage
                // return add 6 bytes, 4 are kept, and the resize drops the other 2.
                letters->append(from, stop);
                char* write = letters->data() + before;
                for (const char* read = from; read != stop; ++read)
                    if (!IsBlank(static_cast<unsigned char>(*read)))
                        *write++ = *read;
                kept = static_cast<std::uint64_t>(write - (letters->data() + before));
                letters->resize(before + kept);
            } else {
                for (const char* read = from; read != stop; ++read)
                    kept += IsBlank(static_cast<unsigned char>(*read)) ? 0u : 1u;
            }
            length += kept;
            if (length > kLongestRecord)
                Fail("a record of more than 4294967295 letters");
            at_ = static_cast<std::size_t>(stop - buffer_.data());
            // Stops at a line end or at the file's end; otherwise the same line goes on in the
            // fresh chunk. After a failed Refill at_ and size_ are both 0, which the test below
            // takes as the end.
            if (stop != end || !Refill())
                break;
            from = buffer_.data() + at_;
            end = buffer_.data() + size_;
            newline = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
            stop = newline != nullptr ? newline : end;
        }
        if (at_ == size_)
            break; // the file's end
        ++at_;     // the line end
        ++line_;
    }
    if (!fastq)
        return true;
    // The + line, then as many qualities as letters, over as many lines as they take.
    ++line_;
    if (Get() != '+')
        Fail("a FASTQ record without its + line");
    for (byte = Get(); byte >= 0 && byte != '\n'; byte = Get()) {
    }
    ++line_;
    std::uint64_t qualities = 0;
    // Qualities are found by count and not by line starts, since @ and + can be qualities
    // themselves. A record without letters skips the loop, and its empty quality line is read
    // below.
    while (qualities < length) {
        byte = Get();
        if (byte < 0)
            Fail("a FASTQ record cut short in its qualities");
        if (byte == '\n' && qualities != 0)
            ++line_;
        else if (byte != '\r' && byte != '\n')
            ++qualities;
    }
    for (byte = Get(); byte >= 0 && byte != '\n'; byte = Get())
        if (!IsBlank(byte))
            Fail("more qualities than letters");
    // Blank lines before the next record.
    for (byte = Get(); byte >= 0 && IsBlank(byte); byte = Get())
        line_ += byte == '\n' ? 1 : 0;
    if (byte >= 0) {
        if (byte != '@' && byte != '>') {
            ++line_;
            Fail("a record that does not begin with > or @");
        }
        // The next header's mark has already been taken from the buffer, so the next call must get
        // it again. FASTA needs no such step, as its mark was only looked at.
        again_ = true;
    }
    return true;
}
