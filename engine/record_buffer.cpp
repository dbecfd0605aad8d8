/*
 * Lays out records as bytes in a buffer of fixed size and hands its contents to the sink when it
 * is full. Append draws the letters straight into the buffer when lines are not wrapped, otherwise
 * into a scratch array from which Put copies them line by line. Bytes still held after the last
 * record reach the sink only through Flush, so the caller must end with it.
 */
#include "engine/record_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

// With a capacity of 0 the loops in Append and Put would never move on, hence at least 1.
TRecordBuffer::TRecordBuffer(TRecordLayout layout, TSink sink, std::size_t capacity)
    : layout_(std::move(layout)), sink_(std::move(sink)), capacity_(std::max<std::size_t>(capacity, 1)),
      buffer_(new char[capacity_]), scratch_(layout_.Width != 0 ? new char[kNotifyEvery] : nullptr) {}

void TRecordBuffer::Append(std::uint32_t number, const TPool& pool, std::uint32_t length, TRandomSource& source,
                           const std::function<void()>& notify) {
    const TPool letters = layout_.LettersOf(pool);
    const std::string_view lineEnd = layout_.LineEnd();
    Put(layout_.HeaderText(number));
    Put(lineEnd);

    const std::uint32_t width = layout_.Width;
    std::uint32_t column = 0; // letters on the current wrapped line
    for (std::uint32_t done = 0; done < length;) {
        // Pieces end at every 1000th letter, where the notification falls.
        std::uint32_t piece = std::min(length - done, kNotifyEvery - done % kNotifyEvery);
        if (width == 0) {
            if (used_ == capacity_)
                Flush();
            piece = static_cast<std::uint32_t>(std::min<std::size_t>(piece, capacity_ - used_));
            DrawLetters(letters, source, buffer_.get() + used_, piece);
            used_ += piece;
        } else {
            DrawLetters(letters, source, scratch_.get(), piece);
            for (std::uint32_t moved = 0; moved < piece;) {
                // With a width of 60, a piece of 1000 letters fills 16 lines and leaves column at
                // 40, so the next piece first adds 20 letters to that line.
                const std::uint32_t line = std::min(piece - moved, width - column);
                Put(std::string_view(scratch_.get() + moved, line));
                moved += line;
                column += line;
                if (column == width) {
                    Put(lineEnd);
                    column = 0;
                }
            }
        }
        done += piece;
        if (done % kNotifyEvery == 0)
            notify();
    }
    // The last line's end, unless a full wrapped line has just had it; an empty sequence is an
    // empty line.
    if (width == 0 || column != 0 || length == 0)
        Put(lineEnd);
    if (layout_.BlankLine)
        Put(lineEnd);
}

void TRecordBuffer::Flush() {
    if (used_ == 0)
        return;
    // The count is reset before the sink runs, so a sink that throws does not get the same bytes
    // again at the next Flush.
    const std::size_t size = std::exchange(used_, 0);
    sink_(std::string_view(buffer_.get(), size));
}

void TRecordBuffer::Put(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == capacity_)
            Flush();
        const std::size_t piece = std::min(bytes.size(), capacity_ - used_);
        std::memcpy(buffer_.get() + used_, bytes.data(), piece);
        used_ += piece;
        bytes.remove_prefix(piece);
    }
}
