#pragma once

// Lays records out in their layout, in order, in one buffer of bytes, and hands each full
// buffer to a sink. The letters are drawn straight into the buffer, or, when lines are
// wrapped, drawn as one run into a scratch area and moved into their lines a line at a time.
//
// The bytes of a record depend only on its number, its pool, its length, the layout and the
// state of the source at its start, and every record takes exactly 100 + length draws (a record
// of a Markov chain: its number, its chain, its length, the layout and that state, and length
// draws); so
// records, and pieces of a long record, can be laid out in separate buffers from states
// reached by jumping ahead (random_jump.h) and handed over in order (parallel_run.h). For use
// from one thread at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/draw/draw_path.h"
#include "engine/draw/letter_draw.h"
#include "engine/draw/markov_letters.h"
#include "engine/draw/record_pools.h"
#include "engine/draw/sequence_generator.h"
#include "engine/output/given_letters.h"
#include "engine/output/record_layout.h"
#include "engine/output/record_shape.h"
#include "engine/output/work_memory.h"
#include "engine/random/random_source.h"

class TRecordBuffer {
public:
    // Takes the bytes of a full buffer; may throw, which leaves the buffer's content undefined.
    using TSink = std::function<void(std::string_view)>;
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;

    // The letters are drawn on `path`, one of the available ones; without one, on the path
    // that DrawLetters takes.
    TRecordBuffer(TRecordLayout layout, TSink sink, std::size_t capacity = kDefaultCapacity,
                  std::optional<TDrawPath> path = std::nullopt);
    // The same in `storage`, which the caller keeps for the buffer's life: StorageFor(capacity)
    // bytes give a buffer of `capacity`.
    TRecordBuffer(TRecordLayout layout, TSink sink, std::span<char> storage,
                  std::optional<TDrawPath> path = std::nullopt);
    static std::size_t StorageFor(std::size_t capacity);

    // Appends the record `number` whose `length` letters are drawn from `pool` (lower case,
    // as BuildPool makes it); `notify` follows every 1000th letter. A record with a `name` (of a
    // genome's shape) has it in its header in the number's place. The letters within `gaps`
    // (the record's, TRecordShape::Gaps) are drawn all the same and written as N, in the
    // layout's case.
    void Append(std::uint32_t number, const TPool& pool, std::uint32_t length, TRandomSource& source,
                const std::function<void()>& notify, std::string_view name = {}, std::span<const TRecordGap> gaps = {});
    // Appends `count` records of `length` letters numbered from `number` on, each drawn from the
    // pool that `pools` gives at its start, as Append would one after the other, without
    // notifications: the calls of a record, which many short ones feel, are made once.
    void AppendRecords(std::uint32_t number, std::uint64_t count, std::uint32_t length, TRecordPools& pools,
                       TRandomSource& source);
    // Appends the letters begin..end-1 of that record, with its header when `begin` is 0 and
    // its last line ends when `end` is `length`; the source stands at letter `begin`. Pieces
    // begin..end of a record appended in turn, anywhere, make the bytes of Append, followed in
    // FASTQ by the pieces of its quality line (AppendQuality).
    void AppendPiece(std::uint32_t number, const TPool& pool, std::uint32_t length, std::uint32_t begin,
                     std::uint32_t end, TRandomSource& source, const std::function<void()>& notify,
                     std::string_view name = {}, std::span<const TRecordGap> gaps = {});
    // The same for a record whose letters follow a Markov chain (markov_letters.h), one draw
    // each and no pool: `letters` are its bytes for a, c, g and t in lower case, and `context`
    // holds where the record stands before letter `begin` (none before its first), and after
    // `end` when it returns. Pieces appended in turn, anywhere, each from its own context, make
    // the bytes of the whole record.
    void AppendChainPiece(std::uint32_t number, const TMarkovChain& chain, const TChainLetters& letters,
                          std::uint32_t length, std::uint32_t begin, std::uint32_t end, TChainContext& context,
                          TRandomSource& source, const std::function<void()>& notify, std::string_view name = {},
                          std::span<const TRecordGap> gaps = {});
    // The same for a record whose letters the run is given (given_letters.h): letters
    // begin..end-1 of record `number` as `given` fills them, upper case in a layout that asks for
    // it. Draws nothing.
    void AppendGivenPiece(std::uint32_t number, TGivenLetters& given, std::uint32_t length, std::uint32_t begin,
                          std::uint32_t end, const std::function<void()>& notify, std::string_view name = {});
    // Appends `count` whole records of `length` letters of the chain numbered from `number` on,
    // one after the other in the source's stream, as AppendChainPiece and AppendQuality would
    // one record after the other, without notifications: short records are drawn several side by
    // side (DrawChainRecords).
    void AppendChainRecords(std::uint32_t number, std::uint64_t count, const TMarkovChain& chain,
                            const TChainLetters& letters, std::uint32_t length, TRandomSource& source);
    // Appends the qualities begin..end-1 of a FASTQ record of `length` letters, and the end of
    // its quality line when `end` is `length`; they draw nothing, and follow the record's last
    // piece of letters. Nothing in other layouts.
    void AppendQuality(std::uint32_t length, std::uint32_t begin, std::uint32_t end);
    // Hands the bytes so far to the sink.
    void Flush();

private:
    // The header, the letters begin..end-1 that `draw(out, count)` draws in turn, and the ends.
    template <typename TDraw>
    void AppendDrawn(std::uint32_t number, std::string_view name, std::uint32_t length, std::uint32_t begin,
                     std::uint32_t end, const std::function<void()>& notify, const TDraw& draw,
                     std::span<const TRecordGap> gaps = {});
    // Writes N over the `count` letters at `out`, letters `at`.. of their record, that `gaps` hold.
    void MaskGaps(char* out, std::uint32_t at, std::uint32_t count, std::span<const TRecordGap> gaps) const;
    void Put(std::string_view bytes);
    // Whether a record of `length` letters with a name of `nameSize` bytes (0: its number) goes
    // on one line in place, in a layout that has it.
    bool FitsShort(std::uint32_t length, std::size_t nameSize) const;
    void AppendShort(std::uint32_t number, std::string_view name, const TPool& letters, std::uint32_t length,
                     TRandomSource& source);
    // Moves `count` letters into their lines, the first one `column` letters into its line;
    // returns the column after them.
    std::uint32_t MoveLines(const char* letters, std::uint32_t count, std::uint32_t column);
    void Draw(const TPool& letters, TRandomSource& source, char* out, std::uint32_t count) const;
    // Writes the digits of `number` at `out`, and ten bytes in all; returns the end of the digits.
    char* PutNumber(char* out, std::uint32_t number);
    // Makes digits_ those of `number`, other than the last digit of nextNumber_ counted on.
    void NewDigits(std::uint32_t number);

    TRecordBuffer(TRecordLayout layout, TSink sink, std::unique_ptr<TWorkMemory> ownStorage, std::span<char> storage,
                  std::optional<TDrawPath> path);

    const TRecordLayout layout_;
    const TSink sink_;
    const std::unique_ptr<TWorkMemory> ownStorage_; // none when the caller keeps the storage
    char* const buffer_;
    const std::size_t capacity_;
    const std::optional<TDrawPath> path_;
    std::size_t used_ = 0;
    std::unique_ptr<char[]> scratch_; // the letters of wrapped lines, kNotifyEvery at most
    // A long piece's chain letters drawn ahead of the layout, kChainAhead at most; made when first needed.
    static constexpr std::size_t kChainAhead = 16 * 1024;
    std::unique_ptr<char[]> chainAhead_;
    char lineEndBytes_[2];
    std::size_t lineEndSize_ = 0;
    // Whether records shorter than a notification may go on one line in place (AppendShort), and
    // the most bytes but the letters that one under its number takes there.
    bool shortLayout_ = false;
    std::size_t shortRoom_ = 0;
    std::string headerStart_;   // the header's mark and the prefix
    std::string_view shortEnd_; // the bytes after the letters of a record on one line
    char shortEndBytes_[4] = {};
    // The letters of the records on one line, for the length of the last one.
    std::optional<TRecordLetters> recordLetters_;
    // The digits of the last number that PutNumber wrote, and the number after it; none at first.
    char digits_[10] = {};
    std::size_t digitCount_ = 0;
    std::uint64_t nextNumber_ = UINT64_MAX;
};
