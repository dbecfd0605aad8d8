#include "engine/output/record_writer.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The letters of one record's sequence step, going to the file while its steps succeed and
// being drawn and dropped once one has failed.
class TSequenceStep {
public:
    TSequenceStep(TOutputFile& output, const TPool& pool) : record_(output), pool_(pool) {}

    TOutputFile::TRecordStream& Record() { return record_; }

    void Emit(TRandomSource& source, std::uint64_t count) {
        while (count > 0) {
            std::span<char> room = record_.Room();
            const bool toFile = !room.empty();
            if (!toFile)
                room = scratch_;
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, room.size()));
            DrawLetters(pool_, source, room.data(), piece);
            if (toFile)
                record_.Advance(piece);
            count -= piece;
        }
    }

private:
    TOutputFile::TRecordStream record_;
    const TPool& pool_;
    std::array<char, 4096> scratch_;
};

// Where a stretch of the record's letters was drawn from: the source's state before its first
// letter, and how many letters follow one another from there.
struct TDrawnStretch {
    TRandomSource Start;
    std::uint64_t Letters = 0;
};

} // namespace

void WriteGeneratedRecord(TOutputFile& output, std::uint16_t number, const TPool& pool, std::uint32_t length,
                          TRandomSource& source, const std::function<void()>& notify) {
    // A nested run inside `notify` draws from the same source, so the letters after it do not
    // follow from the record's first state; a new stretch starts wherever the state moved. The
    // first stretch is kept apart, so that a record nothing interrupts allocates nothing.
    TDrawnStretch first{source, 0};
    std::vector<TDrawnStretch> later;
    TSequenceStep step(output, pool);
    step.Record().Begin(number);
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t piece = std::min(length - done, kNotifyEvery - done % kNotifyEvery);
        step.Emit(source, piece);
        (later.empty() ? first : later.back()).Letters += piece;
        done += piece;
        if (done % kNotifyEvery != 0)
            continue;
        const std::uint32_t before = source.State();
        notify();
        if (source.State() != before)
            later.push_back({source, 0});
        if (step.Record().Moved()) {
            step.Record().Begin(number);
            TRandomSource replay = first.Start;
            step.Emit(replay, first.Letters);
            for (const TDrawnStretch& stretch : later) {
                replay = stretch.Start;
                step.Emit(replay, stretch.Letters);
            }
        }
    }
    step.Record().End(length);
}
