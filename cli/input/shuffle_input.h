#pragma once

// The records of --shuffle FILE, read a record at a time (shuffle_stream.h). FILE is read twice: once for
// its records' names and lengths, which give the output's shape before a byte is written, and
// once more as the run goes, each record held only while its shuffles are being made, so that
// memory stays a small multiple of the longest record, not of the file.
// A FASTQ record's qualities are dropped: a shuffle moves its letters away from them.

#include <cstdint>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/input/shuffle_stream.h"
#include "engine/draw/klet_shuffle.h"
#include "engine/output/given_letters.h"
#include "engine/output/record_shape.h"
#include "engine/run/annotated_mutex.h"
#include "engine/run/letter_source.h"
#include "fields/errors.h"

class TShuffleStream;

// What --shuffle, -k, --shuffles and --window ask for.
struct TShuffleSettings {
    std::string File;
    TShuffleRules Rules;
    std::uint32_t Shuffles = 1;
};

// The names and lengths of FILE's records, in its order; throws EUnreadableShuffleInput.
// Records may be empty; names must pass IsValidRecordName.
TRecordShape ReadShuffleRecords(const std::string& path);

// The output's records: each of `input`'s records `shuffles` times in a row, under its own
// name when `shuffles` is 1, and NAME_shuffle1 .. NAME_shuffleN otherwise. Nothing when they
// would be more than kMostRecords.
std::optional<TRecordShape> ShuffledShape(const TRecordShape& input, std::uint32_t shuffles);

// The letters of the run's records (output records, numbered as ShuffledShape numbers them):
// output record R is shuffle (R - 1) % N of FILE's record (R - 1) / N, both counted from 0,
// drawn from ShuffleStreamState(seed, record, shuffle). Reads FILE once more from its start
// as the run asks for records (under the lock, as a file is read in order), and each record's
// graph is built, and each shuffle made, outside it by the first thread that asks for it, the
// others waiting for it; a record's graph goes when its last shuffle is claimed, a shuffle when
// its last letter is handed over. A thread that would wait makes a later shuffle meanwhile.
// Records before `firstInput` (from 0) are read past; `endOutput` is one past the run's last.
class TShuffledLetters {
public:
    TShuffledLetters(TShuffleSettings settings, std::shared_ptr<const TRecordShape> output, std::uint32_t seed,
                     std::uint64_t firstInput, std::uint64_t endOutput);
    ~TShuffledLetters();

    // The letters of output records number..number+count-1 (none for an empty one), made or
    // waited for; from any thread. Release gives them back once they are laid out: the letters
    // of a piece of one record, or several records whole; a shuffle goes when all its letters
    // are. Throws what reading FILE or making the shuffle threw.
    std::vector<std::shared_ptr<const std::string>> Acquire(std::uint32_t number, std::uint32_t count);
    // `letters`: a piece's, with a count of 1.
    void Release(std::uint32_t number, std::uint32_t count, std::uint64_t letters);

    // The letters of shuffles made ahead of the ones asked for, at most.
    static constexpr std::uint64_t kMostLettersAhead = std::uint64_t{1} << 28;

private:
    using TShufflerPromise = std::promise<std::shared_ptr<const TKletShuffler>>;
    struct TInput {
        std::shared_ptr<std::string> Letters; // until its first claim takes them to build its graph
        TShufflerPromise Built;
        std::shared_future<std::shared_ptr<const TKletShuffler>> Shuffler;
        std::uint32_t ShufflesLeft = 0;
    };
    struct TOutput {
        std::shared_future<std::shared_ptr<const std::string>> Letters;
        std::uint64_t LettersLeft = 0;
    };
    // What a thread took on to make outside the lock: a shuffle, and its record's graph first
    // when it is the record's first claim.
    struct TClaim {
        std::uint32_t Number = 0;
        std::shared_ptr<std::string> Letters;
        std::optional<TShufflerPromise> Built;
        std::shared_future<std::shared_ptr<const TKletShuffler>> Shuffler;
        std::optional<std::promise<std::shared_ptr<const std::string>>> Made;
    };

    // Reads FILE's records up to `input`.
    void ReadTo(std::uint64_t input) QUILEM_REQUIRES(mutex_);
    // Takes output record `number` on, which nobody has yet.
    TClaim Claim(std::uint32_t number) QUILEM_REQUIRES(mutex_);
    void Make(TClaim& claim) const;

    const TShuffleSettings settings_;
    const std::shared_ptr<const TRecordShape> output_;
    const std::uint32_t seed_;
    const std::uint64_t firstInput_;
    const std::uint64_t endOutput_;
    TMutex mutex_;
    std::unique_ptr<TShuffleStream> stream_ QUILEM_GUARDED_BY(mutex_);
    std::uint64_t nextInput_ QUILEM_GUARDED_BY(mutex_) = 0;
    std::map<std::uint64_t, TInput> inputs_ QUILEM_GUARDED_BY(mutex_);
    std::map<std::uint32_t, TOutput> outputs_ QUILEM_GUARDED_BY(mutex_);
    std::uint64_t ahead_ QUILEM_GUARDED_BY(mutex_) = 0; // the letters of outputs_
    // The output records claimed so far: every one below unclaimed_, and those above it in
    // claimedAbove_. A record made and released is gone from outputs_, so outputs_ alone cannot
    // tell a thread that looks ahead whether a later record is still to make.
    std::uint64_t unclaimed_ QUILEM_GUARDED_BY(mutex_);
    std::set<std::uint64_t> claimedAbove_ QUILEM_GUARDED_BY(mutex_);
};

// The letters of a run of --shuffle (letter_source.h): output record R of `output`, the shape
// that ShuffledShape makes, is given its letters by one TShuffledLetters for the run's seed,
// shared by every thread's fill; a record takes no draw of the run's stream, as each shuffle
// draws from a stream of its own. `firstInput`: FILE's first record that the run shuffles,
// from 0; `endOutput`: one past the run's last output record.
std::shared_ptr<const TLetterSource> ShuffleLetters(TShuffleSettings settings,
                                                    std::shared_ptr<const TRecordShape> output,
                                                    std::uint64_t firstInput, std::uint64_t endOutput);
