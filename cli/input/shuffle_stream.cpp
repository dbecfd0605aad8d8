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
    errno = 0;
    file_ = calls_->Open(path.c_str(), "r");
    if (file_ == nullptr)
        throw EUnreadableShuffleInput(path + ": " + (errno != 0 ? std::strerror(errno) : "cannot be opened"));
}

TShuffleStream::~TShuffleStream() {
    if (file_ != nullptr)
        calls_->Close(file_);
}

int TShuffleStream::Get() {
    if (again_) {
        again_ = false;
        return static_cast<unsigned char>(buffer_[at_ - 1]);
    }
    if (at_ == size_) {
        errno = 0;
        const ssize_t read = calls_->Read(file_, buffer_.data(), buffer_.size());
        if (read < 0) {
            const int error = (file_->errcode & BGZF_ERR_IO) != 0 ? errno : 0;
            throw EUnreadableShuffleInput(path_ + ": " +
                                          (error != 0 ? std::strerror(error) : "damaged or cut-short compressed data"));
        }
        at_ = 0;
        size_ = static_cast<std::size_t>(read);
        if (size_ == 0)
            return -1;
    }
    return static_cast<unsigned char>(buffer_[at_++]);
}

void TShuffleStream::Fail(const std::string& why) const {
    throw EUnreadableShuffleInput(path_ + ": line " + std::to_string(line_) + ": " + why);
}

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
    // The sequence's lines, up to the next header, or in FASTQ up to the + line.
    for (bool lineStart = true;;) {
        byte = Get();
        if (byte < 0)
            break;
        if (lineStart && byte == (fastq ? '+' : '>')) {
            again_ = true;
            break;
        }
        lineStart = byte == '\n';
        if (lineStart)
            ++line_;
        if (IsBlank(byte))
            continue;
        if (++length > kLongestRecord)
            Fail("a record of more than 4294967295 letters");
        if (letters != nullptr)
            letters->push_back(static_cast<char>(byte));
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
        again_ = true;
    }
    return true;
}
