#include "engine/run/pool_source.h"

#include "engine/draw/record_pools.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_jump.h"
#include "engine/run/usable_cores.h"
#include "engine/run/work_plan.h"

namespace {

class TPoolFill final : public TLetterFill {
public:
    TPoolFill(const TPoolSource& source, const TRecordStream& stream, std::optional<TDrawPath> path,
              const TComposition& composition, bool rna)
        : source_(source), stream_(stream), shape_(*stream.Shape), path_(path), composition_(composition), rna_(rna),
          uniform_(shape_.UniformLength().has_value()), length_(shape_.UniformLength().value_or(0)),
          pools_(MakePools()) {}

    void AppendRecords(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t count) override {
        static const std::function<void()> kNothing = [] {};
        if (uniform_ && stream_.Step == 1) {
            // The whole item in one call, short records on one line each in place.
            SeekRecord(number);
            buffer.AppendRecords(number, count, length_, pools_, draws_);
            next_ = number + count;
            return;
        }
        const std::uint64_t end = std::uint64_t{number} + count;
        for (std::uint64_t record = number; record < end; ++record)
            AppendRecord(buffer, static_cast<std::uint32_t>(record), kNothing);
    }

    std::uint32_t AppendRecord(TRecordBuffer& buffer, std::uint32_t number,
                               const std::function<void()>& lettersMade) override {
        SeekRecord(number);
        // This runs for every short record: a Uniform shape's length is kept.
        const std::uint32_t length = uniform_ ? length_ : shape_.Length(number);
        if (uniform_)
            buffer.Append(number, pools_.Next(draws_), length, draws_, lettersMade);
        else
            buffer.Append(number, pools_.Next(draws_, number), length, draws_, lettersMade, shape_.Name(number),
                          shape_.Gaps(number));
        // The stream's records between two of the run's are skipped at the next one's start.
        next_ = stream_.Step == 1 ? std::uint64_t{number} + 1 : 0;
        return length;
    }

    void AppendPiece(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t begin, std::uint32_t end) override {
        static const std::function<void()> kNothing = [] {};
        // A piece rebuilds its record's pool, and jumps over the letters before it.
        draws_.Seed(source_.RecordState(stream_, number));
        const TPool pool = BuildPoolWith(path_, composition_, rna_, draws_);
        draws_.Seed(StateAfter(draws_.State(), begin));
        buffer.AppendPiece(number, pool, shape_.Length(number), begin, end, draws_, kNothing, shape_.Name(number),
                           shape_.Gaps(number));
        next_ = 0;
    }

private:
    TRecordPools MakePools() const {
        if (uniform_)
            return TRecordPools(path_, composition_, rna_, *shape_.UniformLength(), stream_.Step);
        const TRecordShape& shape = shape_;
        return TRecordPools(path_, composition_, rna_,
                            [&shape](std::uint64_t number) { return shape.DrawsOf(number); });
    }

    // Puts the draws at record `number`'s start, unless the last record left them there.
    void SeekRecord(std::uint64_t number) {
        if (number != next_)
            draws_.Seed(source_.RecordState(stream_, number));
    }

    const TPoolSource& source_;
    const TRecordStream stream_;
    const TRecordShape& shape_;
    const std::optional<TDrawPath> path_;
    const TComposition composition_;
    const bool rna_;
    const bool uniform_;
    const std::uint32_t length_; // of a Uniform shape
    TRecordPools pools_;
    TRandomSource draws_;
    // The record whose start the draws stand at; 0: none.
    std::uint64_t next_ = 0;
};

} // namespace

std::uint32_t TPoolSource::DefaultThreads(std::uint64_t runBytes) const {
    return DefaultThreadsForRun(runBytes, DefaultThreadCount());
}

bool TPoolSource::SameLetters(const TLetterSource& other) const {
    const auto* const pools = dynamic_cast<const TPoolSource*>(&other);
    if (pools == nullptr)
        return false;
    const TComposition& mine = composition_;
    const TComposition& theirs = pools->composition_;
    return mine.a == theirs.a && mine.c == theirs.c && mine.g == theirs.g && mine.t == theirs.t && rna_ == pools->rna_;
}

std::unique_ptr<TLetterFill> TPoolSource::NewFill(const TRecordStream& stream, std::optional<TDrawPath> path) const {
    return std::make_unique<TPoolFill>(*this, stream, path, composition_, rna_);
}
