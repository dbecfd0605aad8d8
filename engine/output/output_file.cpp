#include "engine/output/output_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/output/record_layout.h"
#include "fields/errors.h"

namespace {

// The desktop program's records.
const TRecordLayout kLayout;
constexpr std::int32_t kNotBound = 102;
constexpr std::int32_t kNotOpen = 103;

} // namespace

TOutputFile::TOutputFile(TFileSystem& fileSystem, std::size_t blocks)
    : fileSystem_(fileSystem), capacity_(blocks * kBlockSize), buffer_(new char[capacity_]) {}

// A run that failed leaves its whole records pending; the end of the program must not lose them.
TOutputFile::~TOutputFile() {
    if (state_ == stOpen)
        Release(HandOver());
}

void TOutputFile::Bind(const std::string& name) {
    ++epoch_;
    // Forgetting an open file would hold it (and its lock) for the rest of the program and lose
    // its last records; finishing it as it is would leave a record cut short in it.
    std::int32_t code = 0;
    if (state_ == stOpen)
        code = Release(KeepWholeRecords());
    name_ = name;
    state_ = stClosed;
    pending_ = 0;
    Check(code);
}

void TOutputFile::Open() {
    ++epoch_;
    if (state_ == stUnbound)
        Check(kNotBound);
    std::int32_t code = 0;
    if (state_ == stOpen)
        code = Release(HandOver());
    state_ = stClosed;
    pending_ = 0;
    handedOver_ = 0;
    recordEnd_ = 0;
    int handle = -1;
    if (const int error = fileSystem_.OpenForWriting(name_, handle)) {
        code = IoErrorCodeFromErrno(error);
    } else {
        handle_ = handle;
        state_ = stOpen;
    }
    Check(code);
}

void TOutputFile::Close() {
    ++epoch_;
    if (state_ != stOpen)
        Check(kNotOpen);
    // A failed final hand-over leaves the file open with nothing pending; a later Close or
    // Open then releases it.
    Check(HandOver());
    state_ = stClosed;
    Check(Release());
}

void TOutputFile::Finish() {
    if (state_ != stOpen)
        return;
    ++epoch_;
    state_ = stClosed;
    Check(Release(HandOver()));
}

void TOutputFile::ReleaseWholeRecords() {
    if (state_ != stOpen)
        return;
    ++epoch_;
    state_ = stClosed;
    Check(Release(KeepWholeRecords()));
}

void TOutputFile::Write(std::string_view bytes) {
    Check(PutText(bytes));
}

void TOutputFile::TRecordStream::Begin(std::uint16_t number) {
    epoch_ = file_.epoch_;
    if (!file_.IsOpen()) {
        code_ = kNotOpen;
        return;
    }
    // The line end goes into the buffer even after a failed hand-over of the header.
    const std::int32_t header = file_.CopyText(kLayout.HeaderText(number));
    const std::int32_t lineEnd = file_.CopyText(kLayout.LineEnd());
    code_ = lineEnd != 0 ? lineEnd : header;
}

std::span<char> TOutputFile::TRecordStream::Room() {
    if (code_ != 0 || !file_.IsOpen())
        return {};
    return {file_.buffer_.get() + file_.pending_, file_.capacity_ - file_.pending_};
}

void TOutputFile::TRecordStream::Advance(std::size_t count) {
    file_.pending_ += count;
    if (file_.pending_ == file_.capacity_)
        code_ = file_.HandOver();
}

void TOutputFile::TRecordStream::End(std::uint32_t length) {
    Check(code_);
    Check(file_.PutText(kLayout.RecordEnd(length)));
    file_.recordEnd_ = file_.handedOver_ + file_.pending_;
}

std::int32_t TOutputFile::PutText(std::string_view text) {
    if (state_ != stOpen)
        return kNotOpen;
    return CopyText(text);
}

void TOutputFile::Check(std::int32_t code) {
    if (code != 0)
        throw EInOutError(code);
}

// When the text fills the buffer, the full buffer goes out in one call together with all the
// whole blocks of the text that follow it, straight from the caller's memory; only the last
// part block is copied. A failed hand-over drops what it carried and the rest of the text.
std::int32_t TOutputFile::CopyText(std::string_view text) {
    while (text.size() >= capacity_ - pending_) {
        const std::size_t room = capacity_ - pending_;
        const std::size_t wholeBlocks = (text.size() - room) / kBlockSize * kBlockSize;
        const std::string_view direct = text.substr(0, room + wholeBlocks);
        text.remove_prefix(direct.size());
        if (const std::int32_t code = HandOver(direct))
            return code;
    }
    std::memcpy(buffer_.get() + pending_, text.data(), text.size());
    pending_ += text.size();
    return 0;
}

std::int32_t TOutputFile::HandOver(std::string_view direct) {
    const std::array<std::string_view, 2> pieces{std::string_view(buffer_.get(), pending_), direct};
    pending_ = 0;
    if (pieces[0].empty() && pieces[1].empty())
        return 0;
    std::size_t written = 0;
    const int error = fileSystem_.Write(handle_, pieces, written);
    handedOver_ += written;
    if (error == 0)
        return 0;
    // What was dropped leaves a gap: no record that ended in it is whole in the file.
    recordEnd_ = std::min(recordEnd_, handedOver_);
    return IoErrorCodeFromErrno(error);
}

// The pending bytes up to the end of the last whole record go out; when that record ended in
// bytes already handed over, the file is cut back to it instead.
std::int32_t TOutputFile::KeepWholeRecords() {
    if (recordEnd_ >= handedOver_) {
        pending_ = static_cast<std::size_t>(std::min<std::uint64_t>(pending_, recordEnd_ - handedOver_));
        return HandOver();
    }
    pending_ = 0;
    const int error = fileSystem_.Truncate(handle_, recordEnd_);
    return error != 0 ? IoErrorCodeFromErrno(error) : 0;
}

std::int32_t TOutputFile::Release(std::int32_t code) {
    const int error = fileSystem_.Close(handle_);
    handle_ = -1;
    return error != 0 ? IoErrorCodeFromErrno(error) : code;
}
