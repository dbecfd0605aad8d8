/*
 * Parses FASTA bytes as they are written. Take is a state machine over ">", name and letters whose
 * state lives in members, so a piece may end anywhere: ">a", "\nac" and "gt\n" make one record a
 * with the letters acgt. Once broken_ is set the bytes are dropped while Write goes on counting
 * them as written, so only Whole() shows it.
 */
#include "python/module/record_collector.h"

#include <cstring>

TRecordCollector::TRecordCollector(TSignalWatch& watch, std::uint8_t* rows, std::uint64_t count, std::uint64_t length)
    : watch_(watch), rows_(rows), count_(count), length_(length) {}

TRecordCollector::TRecordCollector(TSignalWatch& watch) : watch_(watch) {}

int TRecordCollector::OpenForWriting(const std::string& /*name*/, int& handle) {
    handle = 3;
    return 0;
}

int TRecordCollector::Write(int /*handle*/, std::span<const std::string_view> pieces, std::size_t& written) {
    written = 0;
    if (watch_.Interrupted()) {
        return EINTR;
    }
    for (const std::string_view piece : pieces) {
        Take(piece);
        written += piece.size();
    }
    return 0;
}

void TRecordCollector::Take(std::string_view bytes) {
    while (!bytes.empty() && !broken_) {
        if (!inRecord_) {
            if (!inHeader_) {
                if (bytes.front() != '>') {
                    broken_ = true;
                    return;
                }
                inHeader_ = true;
                bytes.remove_prefix(1);
                if (rows_ == nullptr) {
                    names_.emplace_back();
                    letters_.emplace_back();
                }
                continue;
            }
            const std::size_t end = bytes.find('\n');
            const std::string_view part = bytes.substr(0, end);
            if (rows_ == nullptr) {
                names_.back().append(part);
            }
            // The name goes on in the next piece, as inHeader_ stays set.
            if (end == std::string_view::npos) {
                return;
            }
            bytes.remove_prefix(end + 1);
            inHeader_ = false;
            inRecord_ = true;
            column_ = 0;
            continue;
        }
        const std::size_t end = bytes.find('\n');
        const std::string_view part = bytes.substr(0, end);
        if (rows_ != nullptr) {
            // Checked before the copy, which would otherwise run past the caller's rows; a surplus
            // record fails here even when its part is empty.
            if (records_ >= count_ || column_ + part.size() > length_) {
                broken_ = true;
                return;
            }
            std::memcpy(rows_ + records_ * length_ + column_, part.data(), part.size());
        } else {
            letters_.back().append(part);
        }
        column_ += part.size();
        if (end == std::string_view::npos) {
            return;
        }
        bytes.remove_prefix(end + 1);
        // A record too long was caught above, so this finds the short one, whose row would be left
        // partly unfilled.
        if (rows_ != nullptr && column_ != length_) {
            broken_ = true;
            return;
        }
        inRecord_ = false;
        ++records_;
    }
}
