#include "engine/run/chain_source.h"

#include <algorithm>
#include <optional>

#include "engine/draw/markov_letters.h"
#include "engine/random/random_jump.h"
#include "engine/run/usable_cores.h"
#include "engine/vocabulary.h"

namespace {

class TChainFill final : public TLetterFill {
public:
    TChainFill(const TChainSource& source, const TRecordStream& stream, bool rna)
        : source_(source), stream_(stream), shape_(*stream.Shape), letters_(ChainLetters(rna)) {}

    void AppendRecords(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t count) override {
        static const std::function<void()> kNothing = [] {};
        // Records of one length, one after the other in the stream, are drawn side by side.
        if (const std::optional<std::uint32_t> length = shape_.UniformLength(); length && stream_.Step == 1) {
            if (number != next_)
                draws_.Seed(source_.RecordState(stream_, number));
            buffer.AppendChainRecords(number, count, source_.ChainOf(number), letters_, *length, draws_);
            next_ = std::uint64_t{number} + count;
            return;
        }
        const std::uint64_t end = std::uint64_t{number} + count;
        for (std::uint64_t record = number; record < end; ++record)
            AppendRecord(buffer, static_cast<std::uint32_t>(record), kNothing);
    }

    // A record of a chain starts with no context.
    std::uint32_t AppendRecord(TRecordBuffer& buffer, std::uint32_t number,
                               const std::function<void()>& lettersMade) override {
        if (number != next_)
            draws_.Seed(source_.RecordState(stream_, number));
        const std::uint32_t length = shape_.Length(number);
        TChainContext context;
        buffer.AppendChainPiece(number, source_.ChainOf(number), letters_, length, 0, length, context, draws_,
                                lettersMade, shape_.Name(number), shape_.Gaps(number));
        buffer.AppendQuality(length, 0, length);
        // The stream's records between two of the run's are skipped at the next one's start.
        next_ = stream_.Step == 1 ? std::uint64_t{number} + 1 : 0;
        return length;
    }

    // A piece after a record's first one starts from the context that the letters before it
    // leave.
    void AppendPiece(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t begin, std::uint32_t end) override {
        static const std::function<void()> kNothing = [] {};
        const std::uint32_t recordState = source_.RecordState(stream_, number);
        const TMarkovChain& chain = source_.ChainOf(number);
        // A piece right after the one that this fill drew last starts from the context that
        // one left, which one thread drawing a long record finds at every piece but the first.
        TChainContext context = last_.has_value() && last_->Record == number && last_->End == begin
                                    ? last_->Context
                                    : ChainContextAt(chain, recordState, begin);
        draws_.Seed(StateAfter(recordState, begin));
        last_.reset();
        buffer.AppendChainPiece(number, chain, letters_, shape_.Length(number), begin, end, context, draws_, kNothing,
                                shape_.Name(number), shape_.Gaps(number));
        last_ = TPieceEnd{number, end, context};
        next_ = 0;
    }

private:
    const TChainSource& source_;
    const TRecordStream stream_;
    const TRecordShape& shape_;
    const TChainLetters letters_;
    TRandomSource draws_;
    // The record whose start the draws stand at; 0: none.
    std::uint64_t next_ = 0;
    // Where the last piece drawn ended, and the context after it.
    struct TPieceEnd {
        std::uint32_t Record;
        std::uint32_t End;
        TChainContext Context;
    };
    std::optional<TPieceEnd> last_;
};

} // namespace

std::uint64_t TChainSource::DrawsOf(std::uint32_t length) const {
    return ChainDrawsPerRecord(length);
}

std::uint32_t TChainSource::DefaultThreads(std::uint64_t) const {
    return DefaultThreadCount();
}

bool TChainSource::SameLetters(const TLetterSource& other) const {
    const auto* const chain = dynamic_cast<const TChainSource*>(&other);
    return chain != nullptr && rna_ == chain->rna_ && perRecord_ == chain->perRecord_ &&
           std::equal(chains_.begin(), chains_.end(), chain->chains_.begin(), chain->chains_.end(),
                      [](const auto& a, const auto& b) { return *a == *b; });
}

std::unique_ptr<TLetterFill> TChainSource::NewFill(const TRecordStream& stream, std::optional<TDrawPath>) const {
    return std::make_unique<TChainFill>(*this, stream, rna_);
}
