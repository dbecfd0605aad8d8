/*
 * Makes the letters of a --shuffle run's output records and shares them between the threads that
 * write them. A first pass over FILE collects names and lengths, and ShuffledShape spreads them
 * into the output's shape. ShuffleLetters wraps both in a source whose fills call Acquire, copy
 * the letters into the record buffer and call Release. Acquire claims records under the lock,
 * reading FILE forward as far as they need, then makes them outside the lock and passes them to
 * waiting threads through promises. Letters that are acquired but not released stay in memory and
 * count against the bound on work made ahead.
 */
#include "cli/input/shuffle_input.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "cli/input/record_name_table.h"
#include "cli/input/shuffle_stream.h"
#include "engine/run/usable_cores.h"
#include "engine/run/work_plan.h"

TRecordShape ReadShuffleRecords(const std::string& path) {
    // This pass passes no string for the letters, so Next only counts them and even the longest
    // record is never held in memory.
    TShuffleStream stream(path);
    TRecordShape shape;
    std::string name;
    std::uint64_t length = 0;
    // Each record's name tells its shuffles' source apart from the others', and names each once
    // in an index: a name that an earlier record has is refused as it is read.
    TRecordNameTable names;
    while (stream.Next(name, length, nullptr)) {
        // Tested before the record is added, so that every number in the shape, counted from 1,
        // fits 32 bits.
        if (shape.Count() == kMostRecords)
            throw EUnreadableShuffleInput(path + ": more than 4294967295 records");
        // Find gives the earlier record's number, or 0 when the name is new. That works as a test
        // because records are numbered from 1.
        if (const std::uint32_t earlier = names.Find(shape, name))
            throw EUnreadableShuffleInput(path + ": record " + std::to_string(shape.Count() + 1) + " is named " + name +
                                          " again, as record " + std::to_string(earlier) + " is");
        // The cast loses nothing, since Next refuses a record of more than 4294967295 letters.
        shape.Add(name, static_cast<std::uint32_t>(length));
        // The table is given the shape along with the number, so the record has to be in the shape
        // first.
        names.Insert(shape, shape.Count());
    }
    return shape;
}

std::optional<TRecordShape> ShuffledShape(const TRecordShape& input, std::uint32_t shuffles) {
    // Multiplied in 64 bits, as the product can pass 32: 3000000000 records shuffled twice are
    // 6000000000, which would wrap to 1705032704 and look acceptable.
    if (std::uint64_t{input.Count()} * shuffles > kMostRecords)
        return std::nullopt;
    TRecordShape output;
    std::string name;
    for (std::uint32_t number = 1; number <= input.Count(); ++number) {
        if (shuffles == 1) {
            output.Add(input.Name(number), input.Length(number));
            continue;
        }
        // A record's shuffles stand next to each other, which Claim, Make and ReadTo rely on to
        // turn an output number into a record by division. With 3 shuffles, records a and b become
        // a_shuffle1 to a_shuffle3 as 1 to 3 and b_shuffle1 to b_shuffle3 as 4 to 6.
        for (std::uint32_t shuffle = 1; shuffle <= shuffles; ++shuffle) {
            name.assign(input.Name(number)).append("_shuffle").append(std::to_string(shuffle));
            output.Add(name, input.Length(number));
        }
    }
    return output;
}

// unclaimed_ starts at the first output record of firstInput: with firstInput 2 and 3 shuffles, at
// 2 * 3 + 1 = 7. It is computed from the member settings_, which is initialized earlier, because
// the parameter has been moved from by then.
TShuffledLetters::TShuffledLetters(TShuffleSettings settings, std::shared_ptr<const TRecordShape> output,
                                   std::uint32_t seed, std::uint64_t firstInput, std::uint64_t endOutput)
    : settings_(std::move(settings)), output_(std::move(output)), seed_(seed), firstInput_(firstInput),
      endOutput_(endOutput), unclaimed_(firstInput * settings_.Shuffles + 1) {}

TShuffledLetters::~TShuffledLetters() = default;

// Opens FILE on first use and reads forward until record `input`, counted from 0, has been read.
// The stream cannot go back, so what a later claim needs is kept in inputs_ on the way.
void TShuffledLetters::ReadTo(std::uint64_t input) {
    if (!stream_)
        stream_ = std::make_unique<TShuffleStream>(settings_.File);
    std::string name;
    std::uint64_t length = 0;
    const std::uint32_t shuffles = settings_.Shuffles;
    // The records up to this one, each kept until its shuffler is built; those before the run's
    // first are read past.
    while (nextInput_ <= input) {
        // Records before the run's first are still parsed and checked against the shape, but their
        // letters are not stored.
        const bool needed = nextInput_ >= firstInput_;
        std::string letters;
        if (!stream_->Next(name, length, needed ? &letters : nullptr))
            throw EUnreadableShuffleInput(settings_.File + ": it changed while it was read: fewer records now");
        // The record's first output number, whose length and name stand for the record as the
        // first pass saw it. The name is compared as a prefix because the output's may carry a
        // _shuffle ending.
        const auto number = static_cast<std::uint32_t>(nextInput_ * shuffles + 1);
        if (number > output_->Count() || output_->Length(number) != length ||
            output_->Name(number).substr(0, name.size()) != name)
            throw EUnreadableShuffleInput(settings_.File + ": it changed while it was read: record " +
                                          std::to_string(nextInput_ + 1) + " is another now");
        // An empty record gets no entry: Acquire answers for it without a claim, so nothing would
        // ever remove the entry.
        if (needed && length != 0) {
            TInput& entry = inputs_[nextInput_];
            entry.Letters = std::make_shared<std::string>(std::move(letters));
            // The future is taken here, before Claim moves the promise away. It stays tied to that
            // promise, so every later claim can copy it.
            entry.Shuffler = entry.Built.get_future().share();
            entry.ShufflesLeft = shuffles;
        }
        ++nextInput_;
    }
}

// Must be called once for each output record that has letters. With 3 shuffles, record 8 belongs
// to input (8 - 1) / 3 = 2. An input without an entry has no shuffle left to claim, which is a
// caller's mistake and not a bad file.
TShuffledLetters::TClaim TShuffledLetters::Claim(std::uint32_t number) {
    const std::uint64_t input = (number - 1) / settings_.Shuffles;
    if (input >= nextInput_)
        ReadTo(input);
    const auto found = inputs_.find(input);
    if (found == inputs_.end())
        throw std::logic_error("a shuffle of a record asked for twice");
    TInput& entry = found->second;
    TClaim claim;
    claim.Number = number;
    claim.Shuffler = entry.Shuffler;
    // The first claim of a record builds its graph, from the letters that only it then holds.
    if (entry.Letters) {
        claim.Letters = std::move(entry.Letters);
        claim.Built.emplace(std::move(entry.Built));
    }
    // With the last claim the entry goes, and `entry` dangles from here on. The graph lives on
    // through the futures that the claims hold.
    if (--entry.ShufflesLeft == 0)
        inputs_.erase(found);
    // Claims may come out of order. With the mark at 7, claiming 8 only puts 8 in the set;
    // claiming 7 then moves the mark past both to 9 and empties the set, which keeps it small.
    claimedAbove_.insert(number);
    // Records without letters are never claimed, so the mark steps over them too.
    while (unclaimed_ < endOutput_ &&
           (claimedAbove_.erase(unclaimed_) != 0 || output_->Length(static_cast<std::uint32_t>(unclaimed_)) == 0))
        ++unclaimed_;
    // The output is entered before the lock is let go, so another thread that asks for this record
    // finds a future to wait on instead of claiming it again.
    claim.Made.emplace();
    outputs_.emplace(number, TOutput{claim.Made->get_future().share(), output_->Length(number)});
    ahead_ += output_->Length(number);
    return claim;
}

// Runs without the lock, so it may only touch the claim and members that never change. Failures go
// into the promises and not to the caller, so that every thread waiting for the result gets them
// as well.
void TShuffledLetters::Make(TClaim& claim) const {
    if (claim.Built) {
        try {
            claim.Built->set_value(std::make_shared<const TKletShuffler>(*claim.Letters, settings_.Rules));
        } catch (...) {
            // The error reaches each claim of this record through its Shuffler future, and from
            // there its own Made promise.
            claim.Built->set_exception(std::current_exception());
        }
        // The claim is the last holder of the record's letters, so they are freed before the
        // shuffle's own string is allocated.
        claim.Letters.reset();
    }
    // Each thread keeps its work from record to record.
    thread_local TShuffleWork work;
    try {
        // Returns at once for the claim that built the graph; another claim of the same record
        // blocks here until that thread is done.
        const std::shared_ptr<const TKletShuffler> shuffler = claim.Shuffler.get();
        auto made = std::make_shared<std::string>(shuffler->Size(), '\0');
        const std::uint64_t input = (claim.Number - 1) / settings_.Shuffles;
        // The stream's state depends only on the seed, the record and the shuffle's index, so the
        // letters are the same whichever thread makes them and in whatever order.
        shuffler->Shuffle(ShuffleStreamState(seed_, input, (claim.Number - 1) % settings_.Shuffles), made->data(),
                          work);
        claim.Made->set_value(std::move(made));
    } catch (...) {
        claim.Made->set_exception(std::current_exception());
    }
}

// Works in three steps: under the lock it finds or claims each record, then it makes its own
// claims, and last it waits for the others'. Waiting under the lock would stop the threads it
// waits for from claiming or releasing.
std::vector<std::shared_ptr<const std::string>> TShuffledLetters::Acquire(std::uint32_t number, std::uint32_t count) {
    std::vector<std::shared_future<std::shared_ptr<const std::string>>> letters;
    std::vector<TClaim> claims;
    letters.reserve(count);
    {
        TMutexLock lock(mutex_);
        bool waits = false;
        for (std::uint64_t record = number; record < std::uint64_t{number} + count; ++record) {
            const auto at = static_cast<std::uint32_t>(record);
            auto found = outputs_.find(at);
            if (found == outputs_.end()) {
                if (output_->Length(at) == 0) {
                    // An empty future keeps letters[i] in step with record number + i; it is not
                    // valid, so the result for that record stays null.
                    letters.emplace_back();
                    continue;
                }
                claims.push_back(Claim(at));
                found = outputs_.find(at);
            } else if (found->second.Letters.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                waits = true;
            }
            letters.push_back(found->second.Letters);
        }
        // A thread that would wait for another's shuffle makes a later one meanwhile, within a
        // bound on the letters made ahead, so that the shuffles of one long record go on at once.
        const std::uint64_t last = std::uint64_t{number} + count;
        // Only a thread with nothing of its own to make looks ahead.
        if (waits && claims.empty())
            for (std::uint64_t next = last; next < endOutput_ && next < last + kMaxThreads; ++next) {
                const auto later = static_cast<std::uint32_t>(next);
                if (later < unclaimed_ || claimedAbove_.count(later) != 0 || output_->Length(later) == 0)
                    continue;
                // ahead_ counts every shuffle not yet fully released, not just those made early.
                // The search ends at the first unclaimed record whether or not it fits, so a call
                // makes at most one extra.
                if (ahead_ + output_->Length(later) <= kMostLettersAhead)
                    claims.push_back(Claim(later));
                break;
            }
    }
    // Made in the order claimed: the claim that builds a record's graph comes before this thread's
    // other claims of that record, which would otherwise wait for a graph that this thread itself
    // has yet to build.
    for (TClaim& claim : claims)
        Make(claim);
    std::vector<std::shared_ptr<const std::string>> made(count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (letters[i].valid())
            made[i] = letters[i].get();
    return made;
}

void TShuffledLetters::Release(std::uint32_t number, std::uint32_t count, std::uint64_t letters) {
    TMutexLock lock(mutex_);
    for (std::uint64_t record = number; record < std::uint64_t{number} + count; ++record) {
        const auto at = static_cast<std::uint32_t>(record);
        const auto found = outputs_.find(at);
        if (found == outputs_.end())
            continue; // an empty record, never made
        // Of one record, a piece's letters; of several, each whole.
        found->second.LettersLeft -= count == 1 ? letters : found->second.LettersLeft;
        // Pieces of one record may come back from several threads: of 100 letters, pieces of 60
        // and 40 leave 40, then 0. The whole length leaves ahead_ only at 0, because the string is
        // held whole until then.
        if (found->second.LettersLeft == 0) {
            ahead_ -= output_->Length(at);
            outputs_.erase(found);
        }
    }
}

namespace {

// Hands a record's letters to the record buffer from one shuffle, taken once for each piece.
class TShuffleFill final : public TLetterFill, private TGivenLetters {
public:
    TShuffleFill(std::shared_ptr<TShuffledLetters> letters, const TRecordShape& shape)
        : letters_(std::move(letters)), shape_(shape) {}

    // The records' shuffles are taken and given back together, in one turn of the lock each.
    void AppendRecords(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t count) override {
        static const std::function<void()> kNothing = [] {};
        shuffles_ = letters_->Acquire(number, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t record = number + i;
            const std::uint32_t length = shape_.Length(record);
            shuffle_ = shuffles_[i].get();
            buffer.AppendGivenPiece(record, *this, length, 0, length, kNothing, shape_.Name(record));
            buffer.AppendQuality(length, 0, length);
        }
        shuffle_ = nullptr;
        // The fill's own pointers go too; left in place they would keep the letters in memory
        // after ahead_ has stopped counting them.
        shuffles_.clear();
        letters_->Release(number, count, 0);
    }

    std::uint32_t AppendRecord(TRecordBuffer& buffer, std::uint32_t number,
                               const std::function<void()>& lettersMade) override {
        const std::uint32_t length = shape_.Length(number);
        Append(buffer, number, 0, length, lettersMade);
        buffer.AppendQuality(length, 0, length);
        return length;
    }

    void AppendPiece(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t begin, std::uint32_t end) override {
        static const std::function<void()> kNothing = [] {};
        Append(buffer, number, begin, end, kNothing);
    }

private:
    void Append(TRecordBuffer& buffer, std::uint32_t number, std::uint32_t begin, std::uint32_t end,
                const std::function<void()>& lettersMade) {
        const std::uint32_t length = shape_.Length(number);
        // An empty piece acquires nothing, so it must release nothing either, but the buffer is
        // still called for it.
        if (begin < end)
            shuffles_ = letters_->Acquire(number, 1);
        shuffle_ = begin < end ? shuffles_[0].get() : nullptr;
        buffer.AppendGivenPiece(number, *this, length, begin, end, lettersMade, shape_.Name(number));
        shuffle_ = nullptr;
        if (begin < end) {
            shuffles_.clear();
            letters_->Release(number, 1, end - begin);
        }
    }

    // Called back by the buffer with offsets within the record; works only while shuffle_ is set,
    // between Acquire and Release.
    void Fill(std::uint32_t, std::uint32_t begin, std::uint32_t end, char* out) override {
        std::memcpy(out, shuffle_->data() + begin, end - begin);
    }

    const std::shared_ptr<TShuffledLetters> letters_;
    // Held by reference: the stream's shape must outlive the fill.
    const TRecordShape& shape_;
    std::vector<std::shared_ptr<const std::string>> shuffles_; // of the records being appended
    const std::string* shuffle_ = nullptr;                     // of the record being appended
};

class TShuffleSource final : public TLetterSource {
public:
    TShuffleSource(TShuffleSettings settings, std::shared_ptr<const TRecordShape> output, std::uint64_t firstInput,
                   std::uint64_t endOutput)
        : settings_(std::move(settings)), output_(std::move(output)), firstInput_(firstInput), endOutput_(endOutput) {}

    std::uint64_t DrawsOf(std::uint32_t) const override { return 0; }
    // Each shuffle draws from a stream of its own (ShuffleStreamState).
    bool SharesOneStream() const override { return false; }

    // A shuffle costs far more than a pool's letters: every core gains, even on a short run.
    std::uint32_t DefaultThreads(std::uint64_t) const override { return DefaultThreadCount(); }

    // Every thread's fill shares the letters of the run's seed, so that each shuffle is made once.
    std::unique_ptr<TLetterFill> NewFill(const TRecordStream& stream, std::optional<TDrawPath>) const override {
        TMutexLock lock(mutex_);
        // The test of letters_ matters for seed 0, which seed_ also holds before any run. A new
        // seed starts a new object that reads FILE from its start, while fills of the old seed
        // keep theirs alive.
        if (!letters_ || seed_ != stream.Seed) {
            letters_ = std::make_shared<TShuffledLetters>(settings_, output_, stream.Seed, firstInput_, endOutput_);
            seed_ = stream.Seed;
        }
        return std::make_unique<TShuffleFill>(letters_, *stream.Shape);
    }

    // Compares the path and the shape, not the file's contents. The seed is left out, since it
    // belongs to the stream and not to the source.
    bool SameLetters(const TLetterSource& other) const override {
        const auto* const shuffle = dynamic_cast<const TShuffleSource*>(&other);
        return shuffle != nullptr && settings_.File == shuffle->settings_.File &&
               settings_.Rules.K == shuffle->settings_.Rules.K &&
               settings_.Rules.Window == shuffle->settings_.Rules.Window &&
               settings_.Shuffles == shuffle->settings_.Shuffles && *output_ == *shuffle->output_ &&
               firstInput_ == shuffle->firstInput_ && endOutput_ == shuffle->endOutput_;
    }

private:
    const TShuffleSettings settings_;
    const std::shared_ptr<const TRecordShape> output_;
    const std::uint64_t firstInput_;
    const std::uint64_t endOutput_;
    mutable TMutex mutex_;
    mutable std::shared_ptr<TShuffledLetters> letters_ QUILEM_GUARDED_BY(mutex_);
    mutable std::uint32_t seed_ QUILEM_GUARDED_BY(mutex_) = 0;
};

} // namespace

std::shared_ptr<const TLetterSource> ShuffleLetters(TShuffleSettings settings,
                                                    std::shared_ptr<const TRecordShape> output,
                                                    std::uint64_t firstInput, std::uint64_t endOutput) {
    return std::make_shared<TShuffleSource>(std::move(settings), std::move(output), firstInput, endOutput);
}
