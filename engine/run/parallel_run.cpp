#include "engine/run/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/output/record_buffer.h"
#include "engine/output/work_memory.h"
#include "engine/run/annotated_mutex.h"
#include "engine/run/usable_cores.h"
#include "engine/run/worker_thread.h"
#include "engine/vocabulary.h"

namespace {

// Longer than the write of one item takes.
constexpr auto kSpinFor = std::chrono::microseconds(250);

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Every thread, the calling one among them, takes the next item, lays it out in its own
// buffer and, when the items before it are written, writes it itself: the bytes go to the
// system from the cache of the core that drew them, and while one thread writes, the others
// draw. A writer on a core of its own would take that core from the drawing and read every
// buffer from another core's cache; on two cores that was slower on every draw path.
//
// The counters and the failure change only under the mutex or while the thread holds the
// turn: the thread whose item is the next to be written (written_ == item) alone touches the
// output file, until it raises written_ under the mutex. The host is called only from the
// calling thread, while it holds the turn, or after the other threads have ended.
class TParallelWriter {
public:
    // `listed`: the items one by one, for records of different lengths; none: the plan's items
    // of records of one length.
    TParallelWriter(const TRunDescription& run, std::uint32_t seed, const TWorkPlan& plan,
                    std::vector<TWorkItem> listed, TOutputFile& output, TRunHost& host, TByteStage* stage,
                    TThreadStart startThread)
        : run_(run), stream_(StreamOf(run, seed)), stage_(stage), plan_(plan), listed_(std::move(listed)),
          length_(run.Shape->LongestLength()), output_(output), host_(host), startThread_(startThread),
          storage_(plan.Threads * StorageStride(plan)),
          spin_(run.TurnWait.value_or(plan.Threads <= UsableCores() ? twSpinFirst : twSleep) == twSpinFirst) {
        const std::uint32_t threads = plan.Threads;
        slots_.reserve(threads);
        // Room for every worker first: a started thread must never be dropped unjoined.
        workers_.reserve(threads);
        for (std::uint32_t i = 0; i < threads; ++i) {
            const std::span<char> storage =
                storage_.Bytes().subspan(i * StorageStride(plan), TRecordBuffer::StorageFor(plan.Capacity));
            auto slot = std::make_unique<TSlot>();
            TSlot* const target = slot.get();
            slot->Buffer.emplace(
                run.Layout,
                [target](std::string_view bytes) {
                    // The capacity holds any item, so the buffer is handed over once, at its end;
                    // a second hand-over would overwrite bytes not yet written. Thrown inside the
                    // item's fill, this fails the run with its own error, in every build.
                    if (!target->Bytes.empty())
                        throw std::logic_error("an item's buffer was handed over twice");
                    target->Bytes = bytes;
                },
                storage, run.DrawPath);
            if (stage_ != nullptr)
                slot->Work = stage_->NewWork();
            slots_.push_back(std::move(slot));
        }
    }

    ~TParallelWriter() { Join(); }
    TParallelWriter(const TParallelWriter&) = delete;
    TParallelWriter& operator=(const TParallelWriter&) = delete;

    void WriteAll() {
        // A worker that cannot be started leaves its share to the others; the calling thread
        // alone writes the whole run if need be.
        for (std::size_t i = 1; i < slots_.size(); ++i) {
            try {
                workers_.push_back(startThread_([this, i] { Work(*slots_[i], false); }));
            } catch (...) {
                break;
            }
        }
        Work(*slots_[0], true);
        Join();
        std::exception_ptr failure;
        {
            TMutexLock lock(mutex_);
            failure = failure_;
        }
        if (failure)
            std::rethrow_exception(failure);
        // The items that other threads wrote after the calling thread's last turn.
        if (reported_ < plan_.Items)
            Report(plan_.Items - 1);
    }

private:
    // The buffers lie in one block, each on cache lines of its own.
    static std::size_t StorageStride(const TWorkPlan& plan) {
        constexpr std::size_t kLine = 64;
        return (TRecordBuffer::StorageFor(plan.Capacity) + kLine - 1) / kLine * kLine;
    }

    struct TSlot {
        std::optional<TRecordBuffer> Buffer;
        std::string_view Bytes;
        std::unique_ptr<TByteStage::TWork> Work; // with a stage
    };

    // Nothing may leave a worker: an exception there would end the program. A worker without
    // the memory for its fill (its pools) takes no item and leaves the run to the others; the
    // calling thread's failure is the run's.
    void Work(TSlot& slot, bool calling) {
        std::unique_ptr<TLetterFill> fill;
        try {
            fill = run_.Letters->NewFill(stream_, run_.DrawPath);
        } catch (...) {
            if (calling)
                Fail();
            return;
        }
        try {
            WorkItems(slot, calling, *fill);
        } catch (...) {
            Fail();
        }
    }

    void WorkItems(TSlot& slot, bool calling, TLetterFill& fill) {
        for (;;) {
            std::uint64_t item = 0;
            {
                TMutexLock lock(mutex_);
                if (failure_ || next_ == plan_.Items)
                    return;
                item = next_++;
            }
            try {
                Fill(item, *slot.Buffer, fill);
                if (stage_ != nullptr)
                    stage_->Prepare(*slot.Work, ItemOffset(item), slot.Bytes);
                if (!AwaitTurn(item))
                    return;
                const std::string_view bytes = std::exchange(slot.Bytes, {});
                if (stage_ != nullptr)
                    stage_->Pass(*slot.Work, output_);
                else
                    output_.Write(bytes);
                if (calling)
                    Report(item);
            } catch (...) {
                Fail();
                return;
            }
            {
                TMutexLock lock(mutex_);
                written_.store(item + 1, std::memory_order_release);
            }
            turn_.notify_all();
        }
    }

    // Waits until the items before `item` are written; false when the run failed. A thread
    // that has drawn its item while another writes spins for a while first: a core that went
    // idle in a sleep takes far longer to wake (tens of microseconds in a virtual machine)
    // than a write of one item lasts. It spins only when every thread has a core of its own,
    // where it takes time from nobody.
    bool AwaitTurn(std::uint64_t item) {
        if (spin_) {
            const auto until = std::chrono::steady_clock::now() + kSpinFor;
            for (unsigned round = 1;; ++round) {
                if (written_.load(std::memory_order_acquire) == item)
                    return true;
                if (failed_.load(std::memory_order_relaxed))
                    break;
                if (round % 64 == 0 && std::chrono::steady_clock::now() > until)
                    break;
                CpuRelax();
            }
        }
        TMutexLock lock(mutex_);
        while (!failure_ && written_.load(std::memory_order_relaxed) != item)
            lock.Wait(turn_);
        return !failure_;
    }

    // The first failure stops every thread; no item after it is written.
    void Fail() {
        {
            TMutexLock lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            failed_.store(true, std::memory_order_relaxed);
        }
        turn_.notify_all();
    }

    // An item: whole records or a piece of one, as the letter source draws them; a FASTQ
    // record's qualities draw nothing, and are the layout's alone.
    void Fill(std::uint64_t item, TRecordBuffer& buffer, TLetterFill& fill) const {
        if (!listed_.empty()) {
            const TWorkItem& listed = listed_[item];
            if (listed.Quality)
                buffer.AppendQuality(run_.Shape->Length(listed.Record), listed.Begin, listed.End);
            else if (listed.Piece)
                fill.AppendPiece(buffer, listed.Record, listed.Begin, listed.End);
            else
                fill.AppendRecords(buffer, listed.Record, listed.Records);
        } else if (plan_.PiecesPerRecord == 1) {
            const std::uint64_t first = item * plan_.RecordsPerItem;
            const std::uint64_t end = std::min<std::uint64_t>(first + plan_.RecordsPerItem, run_.Count);
            fill.AppendRecords(buffer, static_cast<std::uint32_t>(run_.FirstRecord + first),
                               static_cast<std::uint32_t>(end - first));
        } else if (const auto piece = PieceOf(item); piece.Quality) {
            buffer.AppendQuality(length_, piece.Begin, piece.End);
        } else {
            fill.AppendPiece(buffer, static_cast<std::uint32_t>(run_.FirstRecord + piece.Record), piece.Begin,
                             piece.End);
        }
        buffer.Flush();
    }

    // An item of a long record: its letters Begin..End-1, or in FASTQ their qualities, which
    // follow the record's pieces of letters as pieces of their own.
    struct TPiece {
        std::uint64_t Record = 0;
        std::uint32_t Begin = 0;
        std::uint32_t End = 0;
        bool Quality = false;
    };

    TPiece PieceOf(std::uint64_t item) const {
        TPiece piece;
        piece.Record = item / plan_.PiecesPerRecord;
        std::uint64_t index = item % plan_.PiecesPerRecord;
        piece.Quality = index >= plan_.LetterPieces;
        if (piece.Quality)
            index -= plan_.LetterPieces;
        const std::uint64_t begin = index * plan_.LettersPerPiece;
        piece.Begin = static_cast<std::uint32_t>(begin);
        piece.End = static_cast<std::uint32_t>(std::min<std::uint64_t>(begin + plan_.LettersPerPiece, length_));
        return piece;
    }

    // Where the item's bytes start in the run's bytes.
    std::uint64_t ItemOffset(std::uint64_t item) const {
        const TRecordLayout& layout = run_.Layout;
        if (!listed_.empty())
            return listed_[item].Offset;
        if (plan_.PiecesPerRecord == 1)
            return layout.RunSize(run_.FirstRecord, item * plan_.RecordsPerItem, length_);
        const TPiece piece = PieceOf(item);
        const auto number = static_cast<std::uint32_t>(run_.FirstRecord + piece.Record);
        const std::uint64_t start = layout.RunSize(run_.FirstRecord, piece.Record, length_);
        if (piece.Quality)
            return start + layout.LetterOffset(number, length_) + layout.RecordEnd(length_).size() + piece.Begin;
        // A piece after the first starts at its first letter: the line end before it went
        // with the piece that completed the line.
        return piece.Begin == 0 ? start : start + layout.LetterOffset(number, piece.Begin);
    }

    // Tells the host what the items up to `item` hold, all of them written, and lets it service
    // its events; from the calling thread only.
    void Report(std::uint64_t item) {
        host_.Progress(ProgressThrough(item));
        reported_ = item + 1;
        host_.ServiceEvents();
    }

    // The records and letters of the items up to `item`.
    TRunProgress ProgressThrough(std::uint64_t item) const {
        if (!listed_.empty())
            return ListedProgressThrough(listed_[item]);
        TRunProgress progress{0, run_.Count, 0, std::uint64_t{run_.Count} * length_};
        if (plan_.PiecesPerRecord == 1) {
            progress.RecordsDone =
                static_cast<std::uint32_t>(std::min<std::uint64_t>((item + 1) * plan_.RecordsPerItem, run_.Count));
            progress.LettersDone = std::uint64_t{progress.RecordsDone} * length_;
            return progress;
        }
        // A FASTQ record is done with its quality line, and its letters with its last piece of them.
        const TPiece piece = PieceOf(item);
        const bool lastPiece = piece.End == length_ && (piece.Quality || plan_.LetterPieces == plan_.PiecesPerRecord);
        progress.RecordsDone = static_cast<std::uint32_t>(piece.Record + (lastPiece ? 1 : 0));
        progress.LettersDone = piece.Record * length_ + (piece.Quality ? length_ : piece.End);
        return progress;
    }

    TRunProgress ListedProgressThrough(const TWorkItem& item) const {
        const TRecordShape& shape = *run_.Shape;
        const std::uint32_t first = run_.FirstRecord;
        const std::uint64_t before = shape.LettersBefore(first);
        TRunProgress progress{0, run_.Count, 0, shape.LettersBefore(first + run_.Count) - before};
        if (!item.Piece) {
            const std::uint32_t end = item.Record + item.Records;
            progress.RecordsDone = end - first;
            progress.LettersDone = shape.LettersBefore(end) - before;
            return progress;
        }
        // A FASTQ read is done with its quality line, and its letters with its last piece of them.
        const bool last = item.End == shape.Length(item.Record) && (item.Quality || !run_.Layout.Fastq);
        progress.RecordsDone = item.Record - first + (last ? 1 : 0);
        progress.LettersDone =
            shape.LettersBefore(item.Record) - before + (item.Quality ? shape.Length(item.Record) : item.End);
        return progress;
    }

    void Join() {
        for (std::thread& worker : workers_)
            worker.join();
        workers_.clear();
    }

    const TRunDescription& run_;
    const TRecordStream stream_;
    TByteStage* const stage_;
    const TWorkPlan plan_;
    const std::vector<TWorkItem> listed_;
    // Of records of one length: that length.
    const std::uint32_t length_;
    TOutputFile& output_;
    TRunHost& host_;
    const TThreadStart startThread_;
    TWorkMemory storage_;
    std::vector<std::unique_ptr<TSlot>> slots_;
    std::vector<std::thread> workers_;

    TMutex mutex_;
    std::condition_variable turn_;                     // an item was written, or the run fails
    std::uint64_t next_ QUILEM_GUARDED_BY(mutex_) = 0; // the next item a thread takes
    std::atomic<std::uint64_t> written_ = 0;           // the items written; raised under the mutex
    std::exception_ptr failure_ QUILEM_GUARDED_BY(mutex_);
    std::atomic<bool> failed_ = false; // failure_ is set, for the spinning threads
    const bool spin_;
    // The items whose progress the host has been told; the calling thread's alone.
    std::uint64_t reported_ = 0;
};

} // namespace

void WriteRecordsInParallel(const TRunDescription& run, std::uint32_t seed, TOutputFile& output, TRunHost& host,
                            TByteStage* stage, TThreadStart startThread) {
    TShapedWorkPlan plan = PlanRunWork(*run.Shape, run.FirstRecord, run.Count, run.Layout, run.Threads, run.WorkBytes);
    if (plan.Plan.Items == 0)
        return;
    TParallelWriter writer(run, seed, plan.Plan, std::move(plan.Items), output, host, stage, startThread);
    writer.WriteAll();
}
