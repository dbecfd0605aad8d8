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
#include <string>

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
// as the run asks for records, building each record's graph once and freeing it when its last
// shuffle is whole; a shuffle is made once, by the first thread that asks for a piece of it,
// and the others wait for it. Records before `firstInput` (from 0) are read past.
class TShuffledLetters : public TGivenLetters {
public:
    TShuffledLetters(TShuffleSettings settings, std::shared_ptr<const TRecordShape> output, std::uint32_t seed,
                     std::uint64_t firstInput);
    ~TShuffledLetters() override;

    void Fill(std::uint32_t number, std::uint32_t begin, std::uint32_t end, char* out) override;

private:
    struct TInput {
        std::shared_ptr<const TKletShuffler> Shuffler;
        std::uint32_t ShufflesLeft = 0;
    };
    struct TOutput {
        std::shared_future<std::shared_ptr<const std::string>> Letters;
        std::uint64_t LettersLeft = 0;
    };

    // The shuffler of FILE's record `input`, read up to it first; one fewer shuffle left of it.
    std::shared_ptr<const TKletShuffler> TakeShuffler(std::uint64_t input) QUILEM_REQUIRES(mutex_);

    const TShuffleSettings settings_;
    const std::shared_ptr<const TRecordShape> output_;
    const std::uint32_t seed_;
    const std::uint64_t firstInput_;
    TMutex mutex_;
    std::unique_ptr<TShuffleStream> stream_ QUILEM_GUARDED_BY(mutex_);
    std::uint64_t nextInput_ QUILEM_GUARDED_BY(mutex_) = 0;
    std::map<std::uint64_t, TInput> inputs_ QUILEM_GUARDED_BY(mutex_);
    std::map<std::uint32_t, TOutput> outputs_ QUILEM_GUARDED_BY(mutex_);
};

// The letters of a run of --shuffle (letter_source.h): output record R of `output`, the shape
// that ShuffledShape makes, is given its letters by one TShuffledLetters for the run's seed,
// shared by every thread's fill; a record takes no draw of the run's stream, as each shuffle
// draws from a stream of its own. `firstInput`: FILE's first record that the run shuffles,
// from 0.
std::shared_ptr<const TLetterSource>
ShuffleLetters(TShuffleSettings settings, std::shared_ptr<const TRecordShape> output, std::uint64_t firstInput);
