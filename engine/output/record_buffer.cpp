#include "engine/output/record_buffer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/draw/letter_draw.h"

namespace {

// Lines are moved in blocks of this many bytes: a fixed-size copy is two vector moves, where a
// copy of the line's own size would be a call per line.
constexpr std::size_t kMoveBlock = 32;
// Lines of up to this many letters, FASTA's 60 among them, go in one copy of this size.
constexpr std::size_t kLineBlock = 64;
// The buffer and the scratch area have this much room beyond their end for the last block's
// excess, which later bytes overwrite.
constexpr std::size_t kExcess = kLineBlock;
// The digits of a 32-bit number.
constexpr std::size_t kMostDigits = 10;

// The bytes the buffer may fill in `storage`, which must hold the excess beyond them: a smaller
// one would have the buffer write past its end, so it is refused in every build.
std::size_t CapacityOf(std::span<char> storage) {
    if (storage.size() <= kExcess)
        throw std::logic_error("a record buffer was given less room than its excess");
    return storage.size() - kExcess;
}

} // namespace

std::size_t TRecordBuffer::StorageFor(std::size_t capacity) {
    return std::max<std::size_t>(capacity, 1) + kExcess;
}

TRecordBuffer::TRecordBuffer(TRecordLayout layout, TSink sink, std::size_t capacity, std::optional<TDrawPath> path)
    : TRecordBuffer(std::move(layout), std::move(sink), std::make_unique<TWorkMemory>(StorageFor(capacity)), {}, path) {
}

TRecordBuffer::TRecordBuffer(TRecordLayout layout, TSink sink, std::span<char> storage, std::optional<TDrawPath> path)
    : TRecordBuffer(std::move(layout), std::move(sink), nullptr, storage, path) {}

TRecordBuffer::TRecordBuffer(TRecordLayout layout, TSink sink, std::unique_ptr<TWorkMemory> ownStorage,
                             std::span<char> storage, std::optional<TDrawPath> path)
    : layout_(std::move(layout)), sink_(std::move(sink)), ownStorage_(std::move(ownStorage)),
      buffer_(ownStorage_ ? ownStorage_->Bytes().data() : storage.data()),
      capacity_(CapacityOf(ownStorage_ ? ownStorage_->Bytes() : storage)), path_(path),
      scratch_(layout_.Width != 0 ? new char[kNotifyEvery + kExcess]() : nullptr) {
    headerStart_ = layout_.HeaderMark() + layout_.Prefix;
    // A record on one line always ends its line, then has the blank line if any.
    shortEnd_ = layout_.RecordEnd(1);
    std::memcpy(shortEndBytes_, shortEnd_.data(), shortEnd_.size());
    const std::string_view lineEnd = layout_.LineEnd();
    lineEndBytes_[0] = lineEnd.front();
    lineEndBytes_[1] = lineEnd.back();
    lineEndSize_ = lineEnd.size();
    shortLayout_ = !layout_.Upper && layout_.Width == 0;
    shortRoom_ = headerStart_.size() + kMostDigits + layout_.Suffix.size() + lineEndSize_ + shortEnd_.size();
}

inline bool TRecordBuffer::FitsShort(std::uint32_t length, std::size_t nameSize) const {
    const std::size_t longerName = nameSize > kMostDigits ? nameSize - kMostDigits : 0;
    return length < kNotifyEvery && capacity_ - used_ >= shortRoom_ + longerName + length + layout_.QualitySize(length);
}

// Records come in order, so the next number is mostly the last one's digits with the last
// digit one higher: counting on in the digits saves converting every number anew. Nine numbers
// in ten change only their last digit, which is done in line; the others in NewDigits.
inline char* TRecordBuffer::PutNumber(char* out, std::uint32_t number) {
    if (number == nextNumber_ && digits_[digitCount_ - 1] != '9')
        ++digits_[digitCount_ - 1];
    else
        NewDigits(number);
    nextNumber_ = std::uint64_t{number} + 1;
    // All ten places in one fixed-size copy; the ones past the number are overwritten next.
    std::memcpy(out, digits_, sizeof digits_);
    return out + digitCount_;
}

void TRecordBuffer::NewDigits(std::uint32_t number) {
    if (number != nextNumber_) {
        digitCount_ = static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, number).ptr - digits_);
        return;
    }
    std::size_t at = digitCount_;
    while (at > 0 && digits_[at - 1] == '9')
        digits_[--at] = '0';
    if (at == 0) {
        std::memmove(digits_ + 1, digits_, digitCount_++);
        digits_[0] = '1';
    } else {
        ++digits_[at - 1];
    }
}

// Many short records cost as much in their headers and ends as in their letters; a record on
// one line that fits in the room left (FitsShort) is laid out in place, without a notification
// (it has fewer than 1000 letters), and in FASTQ with its quality line.
inline void TRecordBuffer::AppendShort(std::uint32_t number, std::string_view name, const TPool& letters,
                                       std::uint32_t length, TRandomSource& source) {
    // The line ends go in fixed-size copies of all their bytes (a copy of a size known only
    // at run time is a call); what lies beyond them is overwritten next, or beyond what is
    // handed over.
    char* out = buffer_ + used_;
    if (headerStart_.size() == 1)
        *out = headerStart_.front();
    else
        std::memcpy(out, headerStart_.data(), headerStart_.size());
    out += headerStart_.size();
    if (name.empty()) {
        out = PutNumber(out, number);
    } else {
        std::memcpy(out, name.data(), name.size());
        out += name.size();
    }
    if (!layout_.Suffix.empty()) {
        std::memcpy(out, layout_.Suffix.data(), layout_.Suffix.size());
        out += layout_.Suffix.size();
    }
    std::memcpy(out, lineEndBytes_, sizeof lineEndBytes_);
    out += lineEndSize_;
    if (length != 0) {
        if (!recordLetters_ || recordLetters_->Length() != length)
            recordLetters_.emplace(path_ ? *path_ : ActiveDrawPath(), length);
        recordLetters_->Draw(letters, source, out);
    }
    out += length;
    std::memcpy(out, shortEndBytes_, sizeof shortEndBytes_);
    out += shortEnd_.size();
    if (layout_.Fastq) {
        std::memset(out, layout_.Quality, length);
        out += length;
        std::memcpy(out, lineEndBytes_, sizeof lineEndBytes_);
        out += lineEndSize_;
    }
    used_ = static_cast<std::size_t>(out - buffer_);
}

void TRecordBuffer::Append(std::uint32_t number, const TPool& pool, std::uint32_t length, TRandomSource& source,
                           const std::function<void()>& notify, std::string_view name,
                           std::span<const TRecordGap> gaps) {
    // Checked here rather than in AppendShort, which then needs none of the arguments kept for
    // AppendPiece: this runs for every short record.
    if (shortLayout_ && gaps.empty() && FitsShort(length, name.size())) {
        AppendShort(number, name, pool, length, source);
        return;
    }
    AppendPiece(number, pool, length, 0, length, source, notify, name, gaps);
    AppendQuality(length, 0, length);
}

void TRecordBuffer::AppendRecords(std::uint32_t number, std::uint64_t count, std::uint32_t length, TRecordPools& pools,
                                  TRandomSource& source) {
    static const std::function<void()> kNothing = [] {};
    for (std::uint64_t i = 0; i < count; ++i, ++number) {
        const TPool& pool = pools.Next(source);
        if (shortLayout_ && FitsShort(length, 0)) {
            AppendShort(number, {}, pool, length, source);
        } else {
            AppendPiece(number, pool, length, 0, length, source, kNothing);
            AppendQuality(length, 0, length);
        }
    }
}

void TRecordBuffer::AppendPiece(std::uint32_t number, const TPool& pool, std::uint32_t length, std::uint32_t begin,
                                std::uint32_t end, TRandomSource& source, const std::function<void()>& notify,
                                std::string_view name, std::span<const TRecordGap> gaps) {
    TPool upper;
    const TPool& letters = layout_.Upper ? (upper = layout_.LettersOf(pool)) : pool;
    // A short record goes in place; not in FASTQ, where AppendShort would lay out the quality
    // line too, which a piece leaves to AppendQuality.
    if (begin == 0 && end == length && layout_.Width == 0 && !layout_.Fastq && gaps.empty() &&
        FitsShort(length, name.size())) {
        AppendShort(number, name, letters, length, source);
        return;
    }
    AppendDrawn(
        number, name, length, begin, end, notify,
        [&](char* out, std::uint32_t count) { Draw(letters, source, out, count); }, gaps);
}

void TRecordBuffer::AppendChainPiece(std::uint32_t number, const TMarkovChain& chain, const TChainLetters& letters,
                                     std::uint32_t length, std::uint32_t begin, std::uint32_t end,
                                     TChainContext& context, TRandomSource& source, const std::function<void()>& notify,
                                     std::string_view name, std::span<const TRecordGap> gaps) {
    TChainLetters bytes = letters;
    if (layout_.Upper)
        for (char& letter : bytes)
            letter = static_cast<char>(letter - 'a' + 'A');
    if (end - begin <= kNotifyEvery) {
        AppendDrawn(
            number, name, length, begin, end, notify,
            [&](char* out, std::uint32_t count) { DrawChainLetters(chain, bytes, context, source, out, count); }, gaps);
        return;
    }
    // A longer piece's letters are drawn ahead, up to its end, in blocks far longer than the
    // 1000 that the layout takes at a time: a block is drawn in stretches side by side, which
    // pay for their start only over thousands of letters.
    if (!chainAhead_)
        chainAhead_.reset(new char[kChainAhead]);
    char* const ahead = chainAhead_.get();
    std::size_t ready = 0;
    std::size_t taken = 0;
    std::size_t left = end - begin;
    AppendDrawn(
        number, name, length, begin, end, notify,
        [&](char* out, std::uint32_t count) {
            while (count > 0) {
                if (taken == ready) {
                    ready = std::min(kChainAhead, left);
                    taken = 0;
                    left -= ready;
                    DrawChainLetters(chain, bytes, context, source, ahead, ready);
                }
                const auto some = static_cast<std::uint32_t>(std::min<std::size_t>(count, ready - taken));
                std::memcpy(out, ahead + taken, some);
                out += some;
                count -= some;
                taken += some;
            }
        },
        gaps);
}

void TRecordBuffer::AppendChainRecords(std::uint32_t number, std::uint64_t count, const TMarkovChain& chain,
                                       const TChainLetters& letters, std::uint32_t length, TRandomSource& source) {
    static const std::function<void()> kNothing = [] {};
    if (length == 0 || length > kChainAhead / 8) {
        for (std::uint64_t i = 0; i < count; ++i) {
            TChainContext context;
            AppendChainPiece(number + static_cast<std::uint32_t>(i), chain, letters, length, 0, length, context, source,
                             kNothing);
            AppendQuality(length, 0, length);
        }
        return;
    }
    TChainLetters bytes = letters;
    if (layout_.Upper)
        for (char& letter : bytes)
            letter = static_cast<char>(letter - 'a' + 'A');
    if (!chainAhead_)
        chainAhead_.reset(new char[kChainAhead]);
    char* const ahead = chainAhead_.get();
    const std::uint64_t perDraw = kChainAhead / length;
    for (std::uint64_t done = 0; done < count;) {
        const auto some = static_cast<std::size_t>(std::min(perDraw, count - done));
        DrawChainRecords(chain, bytes, source, length, some, ahead);
        for (std::size_t i = 0; i < some; ++i, ++done) {
            const char* letterAt = ahead + i * length;
            AppendDrawn(number + static_cast<std::uint32_t>(done), {}, length, 0, length, kNothing,
                        [&letterAt](char* out, std::uint32_t piece) {
                            std::memcpy(out, letterAt, piece);
                            letterAt += piece;
                        });
            AppendQuality(length, 0, length);
        }
    }
}

void TRecordBuffer::AppendGivenPiece(std::uint32_t number, TGivenLetters& given, std::uint32_t length,
                                     std::uint32_t begin, std::uint32_t end, const std::function<void()>& notify,
                                     std::string_view name) {
    std::uint32_t at = begin;
    AppendDrawn(number, name, length, begin, end, notify, [&](char* out, std::uint32_t count) {
        given.Fill(number, at, at + count, out);
        at += count;
        if (layout_.Upper)
            for (std::uint32_t i = 0; i < count; ++i)
                out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
    });
}

template <typename TDraw>
void TRecordBuffer::AppendDrawn(std::uint32_t number, std::string_view name, std::uint32_t length, std::uint32_t begin,
                                std::uint32_t end, const std::function<void()>& notify, const TDraw& draw,
                                std::span<const TRecordGap> gaps) {
    if (begin == 0) {
        Put(layout_.HeaderText(number, name));
        Put(layout_.LineEnd());
    }

    const std::uint32_t width = layout_.Width;
    std::uint32_t column = width != 0 ? begin % width : 0; // letters on the current wrapped line
    for (std::uint32_t done = begin; done < end;) {
        // Pieces end at every 1000th letter, where the notification falls.
        std::uint32_t piece = std::min(end - done, kNotifyEvery - done % kNotifyEvery);
        if (width == 0) {
            if (used_ == capacity_)
                Flush();
            piece = static_cast<std::uint32_t>(std::min<std::size_t>(piece, capacity_ - used_));
            draw(buffer_ + used_, piece);
            MaskGaps(buffer_ + used_, done, piece, gaps);
            used_ += piece;
        } else {
            draw(scratch_.get(), piece);
            MaskGaps(scratch_.get(), done, piece, gaps);
            column = MoveLines(scratch_.get(), piece, column);
        }
        done += piece;
        if (done % kNotifyEvery == 0)
            notify();
    }
    if (end == length)
        Put(layout_.RecordEnd(length));
}

void TRecordBuffer::MaskGaps(char* out, std::uint32_t at, std::uint32_t count, std::span<const TRecordGap> gaps) const {
    const std::uint64_t end = std::uint64_t{at} + count;
    // Gaps follow one another, so their ends rise: the first that reaches past `at` is found
    // without a walk over the record's earlier ones.
    const auto first =
        std::partition_point(gaps.begin(), gaps.end(), [at](const TRecordGap& gap) { return gap.End <= at; });
    for (auto it = first; it != gaps.end(); ++it) {
        const TRecordGap& gap = *it;
        if (gap.Begin >= end)
            break;
        const std::uint32_t from = std::max(gap.Begin, at);
        const auto to = static_cast<std::uint32_t>(std::min<std::uint64_t>(gap.End, end));
        std::memset(out + (from - at), layout_.Upper ? 'N' : 'n', to - from);
    }
}

void TRecordBuffer::AppendQuality(std::uint32_t length, std::uint32_t begin, std::uint32_t end) {
    if (!layout_.Fastq)
        return;
    for (std::size_t left = end - begin; left > 0;) {
        if (used_ == capacity_)
            Flush();
        const std::size_t piece = std::min(left, capacity_ - used_);
        std::memset(buffer_ + used_, layout_.Quality, piece);
        used_ += piece;
        left -= piece;
    }
    if (end == length)
        Put(layout_.LineEnd());
}

void TRecordBuffer::Draw(const TPool& letters, TRandomSource& source, char* out, std::uint32_t count) const {
    if (path_)
        DrawLettersWith(*path_, letters, source, out, count);
    else
        DrawLetters(letters, source, out, count);
}

// Works on local copies of the members: stores through char pointers could otherwise change
// any of them, and every line would load them again.
std::uint32_t TRecordBuffer::MoveLines(const char* letters, std::uint32_t count, std::uint32_t column) {
    const std::uint32_t width = layout_.Width;
    const std::size_t lineEndSize = layout_.LineEnd().size();
    const char lineEnd[2] = {lineEndBytes_[0], lineEndBytes_[1]};
    const std::size_t capacity = capacity_;
    char* const buffer = buffer_;
    std::size_t used = used_;
    for (std::uint32_t moved = 0; moved < count;) {
        if (column == 0 && width <= kLineBlock) {
            // As many whole lines as the letters and the room hold, without a check each.
            const std::size_t step = width + lineEndSize;
            const std::size_t lines = std::min<std::size_t>((count - moved) / width, (capacity - used) / step);
            char* to = buffer + used;
            const char* from = letters + moved;
            for (std::size_t i = 0; i < lines; ++i, to += step, from += width) {
                std::memcpy(to, from, kLineBlock);
                std::memcpy(to + width, lineEnd, 2);
            }
            used += lines * step;
            moved += static_cast<std::uint32_t>(lines * width);
            if (lines != 0)
                continue;
        }
        const std::uint32_t line = std::min(count - moved, width - column);
        const char* const from = letters + moved;
        const bool full = column + line == width;
        const std::size_t size = line + (full ? lineEndSize : 0);
        if (capacity - used >= size && line <= kMoveBlock * 8) {
            char* const to = buffer + used;
            for (std::size_t at = 0; at < line; at += kMoveBlock)
                std::memcpy(to + at, from + at, kMoveBlock);
            // Both bytes always; with LF alone the second is overwritten next.
            std::memcpy(to + line, lineEnd, 2);
            used += size;
        } else {
            used_ = used;
            Put(std::string_view(from, line));
            if (full)
                Put(std::string_view(lineEnd, lineEndSize));
            used = used_;
        }
        moved += line;
        column = full ? 0 : column + line;
    }
    used_ = used;
    return column;
}

void TRecordBuffer::Flush() {
    if (used_ == 0)
        return;
    const std::size_t size = std::exchange(used_, 0);
    sink_(std::string_view(buffer_, size));
}

void TRecordBuffer::Put(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == capacity_)
            Flush();
        const std::size_t piece = std::min(bytes.size(), capacity_ - used_);
        std::memcpy(buffer_ + used_, bytes.data(), piece);
        used_ += piece;
        bytes.remove_prefix(piece);
    }
}
