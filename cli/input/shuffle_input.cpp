#include "cli/input/shuffle_input.h"

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "cli/input/shuffle_stream.h"
#include "engine/run/usable_cores.h"

TRecordShape ReadShuffleRecords(const std::string& path) {
    TShuffleStream stream(path);
    TRecordShape shape;
    std::string name;
    std::uint64_t length = 0;
    while (stream.Next(name, length, nullptr)) {
        if (shape.Count() == kMostRecords)
            throw EUnreadableShuffleInput(path + ": more than 4294967295 records");
        shape.Add(name, static_cast<std::uint32_t>(length));
    }
    return shape;
}

std::optional<TRecordShape> ShuffledShape(const TRecordShape& input, std::uint32_t shuffles) {
    if (std::uint64_t{input.Count()} * shuffles > kMostRecords)
        return std::nullopt;
    TRecordShape output;
    std::string name;
    for (std::uint32_t number = 1; number <= input.Count(); ++number) {
        if (shuffles == 1) {
            output.Add(input.Name(number), input.Length(number));
            continue;
        }
        for (std::uint32_t shuffle = 1; shuffle <= shuffles; ++shuffle) {
            name.assign(input.Name(number)).append("_shuffle").append(std::to_string(shuffle));
            output.Add(name, input.Length(number));
        }
    }
    return output;
}

TShuffledLetters::TShuffledLetters(TShuffleSettings settings, std::shared_ptr<const TRecordShape> output,
                                   std::uint32_t seed, std::uint64_t firstInput)
    : settings_(std::move(settings)), output_(std::move(output)), seed_(seed), firstInput_(firstInput) {}

TShuffledLetters::~TShuffledLetters() = default;

std::shared_ptr<const TKletShuffler> TShuffledLetters::TakeShuffler(std::uint64_t input) {
    if (!stream_)
        stream_ = std::make_unique<TShuffleStream>(settings_.File);
    std::string name;
    std::string letters;
    std::uint64_t length = 0;
    const std::uint32_t shuffles = settings_.Shuffles;
    // The records up to this one, each built once; those before the run's first are read past.
    while (nextInput_ <= input) {
        const bool needed = nextInput_ >= firstInput_;
        if (!stream_->Next(name, length, needed ? &letters : nullptr))
            throw EUnreadableShuffleInput(settings_.File + ": it changed while it was read: fewer records now");
        const auto number = static_cast<std::uint32_t>(nextInput_ * shuffles + 1);
        if (number > output_->Count() || output_->Length(number) != length ||
            output_->Name(number).substr(0, name.size()) != name)
            throw EUnreadableShuffleInput(settings_.File + ": it changed while it was read: record " +
                                          std::to_string(nextInput_ + 1) + " is another now");
        if (needed && length != 0)
            inputs_[nextInput_] = {std::make_shared<const TKletShuffler>(letters, settings_.Rules), shuffles};
        ++nextInput_;
    }
    const auto found = inputs_.find(input);
    if (found == inputs_.end())
        throw std::logic_error("a shuffle of a record asked for twice");
    std::shared_ptr<const TKletShuffler> shuffler = found->second.Shuffler;
    if (--found->second.ShufflesLeft == 0)
        inputs_.erase(found);
    return shuffler;
}

void TShuffledLetters::Fill(std::uint32_t number, std::uint32_t begin, std::uint32_t end, char* out) {
    std::shared_future<std::shared_ptr<const std::string>> letters;
    std::optional<std::promise<std::shared_ptr<const std::string>>> mine;
    std::shared_ptr<const TKletShuffler> shuffler;
    const std::uint64_t input = (number - 1) / settings_.Shuffles;
    {
        TMutexLock lock(mutex_);
        auto found = outputs_.find(number);
        if (found == outputs_.end()) {
            shuffler = TakeShuffler(input);
            mine.emplace();
            found = outputs_.emplace(number, TOutput{mine->get_future().share(), output_->Length(number)}).first;
        }
        letters = found->second.Letters;
    }
    if (mine) {
        // Each thread keeps its work from record to record.
        thread_local TShuffleWork work;
        try {
            auto made = std::make_shared<std::string>(shuffler->Size(), '\0');
            shuffler->Shuffle(ShuffleStreamState(seed_, input, (number - 1) % settings_.Shuffles), made->data(), work);
            mine->set_value(std::move(made));
        } catch (...) {
            mine->set_exception(std::current_exception());
        }
    }
    const std::shared_ptr<const std::string> whole = letters.get();
    std::memcpy(out, whole->data() + begin, end - begin);
    TMutexLock lock(mutex_);
    const auto found = outputs_.find(number);
    found->second.LettersLeft -= end - begin;
    if (found->second.LettersLeft == 0)
        outputs_.erase(found);
}

namespace {

class TShuffleFill final : public TLetterFill {
public:
    TShuffleFill(std::shared_ptr<TShuffledLetters> letters, const TRecordShape& shape)
        : letters_(std::move(letters)), shape_(shape) {}

    void AppendRecords(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t count) override {
        static const std::function<void()> kNothing = [] {};
        const std::uint64_t end = std::uint64_t{number} + count;
        for (std::uint64_t record = number; record < end; ++record)
            AppendRecord(buffer, static_cast<std::uint32_t>(record), kNothing);
    }

    void AppendRecord(TRecordBuffer& buffer, std::uint32_t number, const std::function<void()>& lettersMade) override {
        const std::uint32_t length = shape_.Length(number);
        buffer.AppendGivenPiece(number, *letters_, length, 0, length, lettersMade, shape_.Name(number));
        buffer.AppendQuality(length, 0, length);
    }

    void AppendPiece(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t begin, std::uint32_t end) override {
        static const std::function<void()> kNothing = [] {};
        buffer.AppendGivenPiece(number, *letters_, shape_.Length(number), begin, end, kNothing, shape_.Name(number));
    }

private:
    const std::shared_ptr<TShuffledLetters> letters_;
    const TRecordShape& shape_;
};

class TShuffleSource final : public TLetterSource {
public:
    TShuffleSource(TShuffleSettings settings, std::shared_ptr<const TRecordShape> output, std::uint64_t firstInput)
        : settings_(std::move(settings)), output_(std::move(output)), firstInput_(firstInput) {}

    std::uint64_t DrawsOf(std::uint32_t) const override { return 0; }

    // A shuffle costs far more than a pool's letters: every core gains, even on a short run.
    std::uint32_t DefaultThreads(std::uint64_t) const override { return DefaultThreadCount(); }

    // Every thread's fill shares the letters of the run's seed, so that each shuffle is made once.
    std::unique_ptr<TLetterFill> NewFill(const TRecordStream& stream, std::optional<TDrawPath>) const override {
        TMutexLock lock(mutex_);
        if (!letters_ || seed_ != stream.Seed) {
            letters_ = std::make_shared<TShuffledLetters>(settings_, output_, stream.Seed, firstInput_);
            seed_ = stream.Seed;
        }
        return std::make_unique<TShuffleFill>(letters_, *stream.Shape);
    }

private:
    const TShuffleSettings settings_;
    const std::shared_ptr<const TRecordShape> output_;
    const std::uint64_t firstInput_;
    mutable TMutex mutex_;
    mutable std::shared_ptr<TShuffledLetters> letters_ QUILEM_GUARDED_BY(mutex_);
    mutable std::uint32_t seed_ QUILEM_GUARDED_BY(mutex_) = 0;
};

} // namespace

std::shared_ptr<const TLetterSource>
ShuffleLetters(TShuffleSettings settings, std::shared_ptr<const TRecordShape> output, std::uint64_t firstInput) {
    return std::make_shared<TShuffleSource>(std::move(settings), std::move(output), firstInput);
}
