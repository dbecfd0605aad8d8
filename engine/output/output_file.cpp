#include "engine/output/output_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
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
    ForgetRecords();
    int handle = -1;
    if (const int error = fileSystem_.OpenForWriting(name_, handle)) {
        code = Failed(error);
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

void TOutputFile::Flush() {
    if (state_ != stOpen)
        Check(kNotOpen);
    Check(HandOver());
}

void TOutputFile::CutBack(std::uint64_t size) {
    if (state_ != stOpen)
        Check(kNotOpen);
    pending_ = 0;
    if (const int error = fileSystem_.Truncate(handle_, size))
        Check(Failed(error));
    handedOver_ = size;
}

int TOutputFile::ReadBack(std::uint64_t offset, std::span<char> into, std::size_t& read) {
    read = 0;
    if (state_ != stOpen)
        return EBADF;
    return fileSystem_.ReadBack(handle_, offset, into, read);
}

int TOutputFile::RemoveAndRelease() {
    if (state_ != stOpen)
        return 0;
    ++epoch_;
    state_ = stClosed;
    pending_ = 0;
    const int error = fileSystem_.RemoveOpen(handle_, name_);
    Release();
    return error;
}

void TOutputFile::Write(std::string_view bytes) {
    Check(PutText(bytes));
}

void TOutputFile::ForgetRecords() {
    wholeRecords_ = 0;
    recordEnd_ = 0;
    firstRecord_ = 0;
    pendingEnds_.clear();
    torn_ = false;
}

void TOutputFile::TRecordStream::Begin(std::uint16_t number) {
    epoch_ = file_.epoch_;
    number_ = number;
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
    file_.Check(code_);
    file_.Check(file_.PutText(kLayout.RecordEnd(length)));
    if (file_.torn_)
        return;
    if (file_.wholeRecords_ == 0 && file_.pendingEnds_.empty())
        file_.firstRecord_ = number_;
    file_.pendingEnds_.push_back(file_.handedOver_ + file_.pending_);
    // A record end that filled the buffer went out with it, before its end was known.
    file_.CountWholeRecords();
}

std::int32_t TOutputFile::PutText(std::string_view text) {
    if (state_ != stOpen)
        return kNotOpen;
    return CopyText(text);
}

void TOutputFile::Check(std::int32_t code) const {
    if (code != 0)
        throw EInOutError(code, code == kNotOpen || code == kNotBound ? 0 : systemError_);
}

std::int32_t TOutputFile::Failed(int error) {
    systemError_ = error;
    return IoErrorCodeFromErrno(error);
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
    CountWholeRecords();
    if (error == 0)
        return 0;
    // What was dropped leaves a gap: no record that ended in it, or ends after it, is whole.
    pendingEnds_.clear();
    torn_ = true;
    if (wholeRecords_ == 0)
        firstRecord_ = 0;
    return Failed(error);
}

// The records that ended in what reached the file are whole there.
void TOutputFile::CountWholeRecords() {
    std::size_t whole = 0;
    while (whole < pendingEnds_.size() && pendingEnds_[whole] <= handedOver_)
        ++whole;
    if (whole == 0)
        return;
    wholeRecords_ += whole;
    recordEnd_ = pendingEnds_[whole - 1];
    pendingEnds_.erase(pendingEnds_.begin(), pendingEnds_.begin() + static_cast<std::ptrdiff_t>(whole));
}

// The pending bytes up to the end of the last whole record go out; when that record ended in
// bytes already handed over, or the hand-over falls short, the file is cut back to the last
// record that reached it whole.
std::int32_t TOutputFile::KeepWholeRecords() {
    std::int32_t code = 0;
    const std::uint64_t last = pendingEnds_.empty() ? recordEnd_ : pendingEnds_.back();
    if (last >= handedOver_) {
        pending_ = static_cast<std::size_t>(std::min<std::uint64_t>(pending_, last - handedOver_));
        code = HandOver();
    }
    pending_ = 0;
    pendingEnds_.clear();
    if (wholeRecords_ == 0)
        firstRecord_ = 0;
    if (recordEnd_ == handedOver_)
        return code;
    const int error = fileSystem_.Truncate(handle_, recordEnd_);
    if (error != 0)
        return Failed(error);
    handedOver_ = recordEnd_;
    return code;
}

std::int32_t TOutputFile::Release(std::int32_t code) {
    const int error = fileSystem_.Close(handle_);
    handle_ = -1;
    return error != 0 ? Failed(error) : code;
}
