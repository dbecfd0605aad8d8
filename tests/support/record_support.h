#pragma once

// What tests share to make records: the whole sequence in memory, the model that the writers
// which draw letters as they write them are held against, and a record of given letters
// written through the output file's record stream, as the record writer writes its letters.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/draw/sequence_generator.h"
#include "engine/output/output_file.h"
#include "engine/random/random_source.h"

// The record's letters drawn in one go, `notify` after every 1000th letter.
inline std::string BuildSequence(const TPool& pool, std::uint32_t length, TRandomSource& source,
                                 const std::function<void()>& notify) {
    std::string sequence(length, '\0');
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t chunk = std::min(length - done, kNotifyEvery - done % kNotifyEvery);
        DrawLetters(pool, source, sequence.data() + done, chunk);
        done += chunk;
        if (done % kNotifyEvery == 0)
            notify();
    }
    return sequence;
}

// Header, the letters on one line and the blank line, the letters copied into the file's
// buffer as the record writer draws them; throws the first failed step's error.
inline void WriteRecord(TOutputFile& output, std::uint16_t number, std::string_view sequence) {
    TOutputFile::TRecordStream record(output);
    record.Begin(number);
    const auto length = static_cast<std::uint32_t>(sequence.size());
    for (std::span<char> room = record.Room(); !sequence.empty() && !room.empty(); room = record.Room()) {
        const std::size_t piece = std::min(room.size(), sequence.size());
        std::memcpy(room.data(), sequence.data(), piece);
        record.Advance(piece);
        sequence.remove_prefix(piece);
    }
    record.End(length);
}
