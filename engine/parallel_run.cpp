#include "engine/parallel_run.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/batch_run.h"
#include "engine/random_jump.h"
#include "engine/record_buffer.h"

namespace {

// How the run is cut: either items of RecordsPerItem whole records, or, for records longer
// than a buffer, items of one piece of LettersPerPiece letters (the last piece of a record
// shorter), PiecesPerRecord to a record.
struct TWorkPlan {
    std::uint64_t Items = 0;
    std::uint32_t RecordsPerItem = 1;
    std::uint32_t PiecesPerRecord = 1;
    std::uint32_t LettersPerPiece = 0;
    std::size_t Capacity = 1; // the most bytes an item can have
};

TWorkPlan PlanWork(const TParallelJob& job, std::size_t workBytes) {
    TWorkPlan plan;
    if (job.Count == 0)
        return plan;
    const TRecordLayout& layout = job.Layout;
    const std::uint32_t last = job.FirstRecord + job.Count - 1;
    const std::uint64_t lineEnd = layout.LineEnd().size();
    // The last record has the longest number, so no record is longer.
    const std::uint64_t recordBytes = layout.RecordSize(last, job.Length);
    if (recordBytes <= workBytes) {
        plan.RecordsPerItem = static_cast<std::uint32_t>(std::min<std::uint64_t>(workBytes / recordBytes, job.Count));
        plan.Items = (std::uint64_t{job.Count} + plan.RecordsPerItem - 1) / plan.RecordsPerItem;
        plan.Capacity = static_cast<std::size_t>(plan.RecordsPerItem * recordBytes);
        return plan;
    }
    // A piece holds at most the header line, its letters with the ends of the lines they
    // complete, the end of a last part line and the blank line.
    const std::uint64_t header = layout.HeaderText(last).size() + lineEnd;
    const std::uint64_t fixed = header + 3 * lineEnd;
    const std::uint64_t room = workBytes > fixed ? workBytes - fixed : 1;
    const std::uint64_t width = layout.Width;
    std::uint64_t letters = width == 0 ? room : room * width / (width + lineEnd);
    letters = std::clamp<std::uint64_t>(letters, 1, job.Length);
    plan.LettersPerPiece = static_cast<std::uint32_t>(letters);
    plan.PiecesPerRecord = static_cast<std::uint32_t>((job.Length + letters - 1) / letters);
    plan.Items = std::uint64_t{job.Count} * plan.PiecesPerRecord;
    const std::uint64_t lineEnds = width == 0 ? 1 : letters / width + 2;
    plan.Capacity = static_cast<std::size_t>(header + letters + lineEnds * lineEnd + lineEnd);
    return plan;
}

// Worker threads fill buffers ("slots") with items in the order they take them; the calling
// thread writes the items in order, each as soon as it is ready, and frees its slot.
//
// No data is shared without the mutex: the counters and the ready flags change only under
// it, and a slot's buffer belongs to the one worker that took its item until that worker
// marks it ready under the mutex, then to the writer until the writer frees it under the
// mutex. Item i goes into slot i % slots, and a worker takes item i only once item
// i - slots is written, so no two items share a slot at the same time.
class TParallelWriter {
public:
    TParallelWriter(const TParallelJob& job, const TWorkPlan& plan, std::uint32_t threads)
        : job_(job), plan_(plan), drawsPerRecord_(DrawsPerRecord(job.Length)) {
        const std::size_t slots = std::size_t{2} * threads;
        slots_.reserve(slots);
        for (std::size_t i = 0; i < slots; ++i) {
            auto slot = std::make_unique<TSlot>();
            TSlot* const target = slot.get();
            slot->Buffer.emplace(
                job.Layout,
                [target](std::string_view bytes) {
                    // The capacity holds any item, so the buffer is handed over once, at its end.
                    assert(target->Bytes.empty());
                    target->Bytes = bytes;
                },
                plan.Capacity, job.DrawPath);
            slots_.push_back(std::move(slot));
        }
        workers_.reserve(threads);
        try {
            for (std::uint32_t i = 0; i < threads; ++i)
                workers_.emplace_back([this] { Work(); });
        } catch (...) {
            Stop();
            throw;
        }
    }

    ~TParallelWriter() { Stop(); }
    TParallelWriter(const TParallelWriter&) = delete;
    TParallelWriter& operator=(const TParallelWriter&) = delete;

    void WriteAll(TOutputFile& output, const std::function<void()>& serviceEvents) {
        for (std::uint64_t item = 0; item < plan_.Items; ++item) {
            TSlot& slot = *slots_[item % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return slot.Ready || failure_; });
                if (!slot.Ready)
                    std::rethrow_exception(failure_);
            }
            output.Write(slot.Bytes);
            for (std::uint64_t call = ServiceCalls(item); call > 0; --call)
                serviceEvents();
            {
                std::lock_guard lock(mutex_);
                slot.Ready = false;
                slot.Bytes = {};
                written_ = item + 1;
            }
            room_.notify_one();
        }
    }

private:
    // On lines of its own: a worker updates its buffer's counters at every record, and a
    // neighbour's on the same cache line would be slowed by every one of them.
    struct alignas(64) TSlot {
        std::optional<TRecordBuffer> Buffer;
        std::string_view Bytes;
        bool Ready = false;
    };

    void Work() {
        TRandomSource source;
        for (;;) {
            std::uint64_t item = 0;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] { return stop_ || next_ == plan_.Items || next_ < written_ + slots_.size(); });
                if (stop_ || next_ == plan_.Items)
                    return;
                item = next_++;
            }
            TSlot& slot = *slots_[item % slots_.size()];
            try {
                Fill(item, *slot.Buffer, source);
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!failure_)
                    failure_ = std::current_exception();
                stop_ = true;
                ready_.notify_one();
                room_.notify_all();
                return;
            }
            {
                std::lock_guard lock(mutex_);
                slot.Ready = true;
            }
            ready_.notify_one();
        }
    }

    // Jumps wrap modulo 2^64, a multiple of the source's period, so they land right anyway.
    void Fill(std::uint64_t item, TRecordBuffer& buffer, TRandomSource& source) const {
        static const std::function<void()> kNothing = [] {};
        if (plan_.PiecesPerRecord == 1) {
            const std::uint64_t first = item * plan_.RecordsPerItem;
            const std::uint64_t end = std::min<std::uint64_t>(first + plan_.RecordsPerItem, job_.Count);
            source.Seed(StateAfter(job_.StartState, first * drawsPerRecord_));
            for (std::uint64_t record = first; record < end; ++record) {
                const TPool pool = BuildPoolWith(job_.DrawPath, job_.Composition, job_.Rna, source);
                buffer.Append(static_cast<std::uint32_t>(job_.FirstRecord + record), pool, job_.Length, source,
                              kNothing);
            }
        } else {
            const std::uint64_t record = item / plan_.PiecesPerRecord;
            const auto [begin, end] = PieceLetters(item);
            source.Seed(StateAfter(job_.StartState, record * drawsPerRecord_));
            const TPool pool = BuildPoolWith(job_.DrawPath, job_.Composition, job_.Rna, source);
            source.Seed(StateAfter(source.State(), begin));
            buffer.AppendPiece(static_cast<std::uint32_t>(job_.FirstRecord + record), pool, job_.Length, begin, end,
                               source, kNothing);
        }
        buffer.Flush();
    }

    std::pair<std::uint32_t, std::uint32_t> PieceLetters(std::uint64_t item) const {
        const std::uint64_t begin = item % plan_.PiecesPerRecord * plan_.LettersPerPiece;
        const std::uint64_t end = std::min<std::uint64_t>(begin + plan_.LettersPerPiece, job_.Length);
        return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
    }

    // The single-thread run's calls for the item: one after every 1000th letter of a record
    // and one after every record.
    std::uint64_t ServiceCalls(std::uint64_t item) const {
        if (plan_.PiecesPerRecord == 1) {
            const std::uint64_t first = item * plan_.RecordsPerItem;
            const std::uint64_t records = std::min<std::uint64_t>(plan_.RecordsPerItem, job_.Count - first);
            return records * (job_.Length / kNotifyEvery + 1);
        }
        const auto [begin, end] = PieceLetters(item);
        return end / kNotifyEvery - begin / kNotifyEvery + (end == job_.Length ? 1 : 0);
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        room_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
        workers_.clear();
    }

    const TParallelJob& job_;
    const TWorkPlan plan_;
    const std::uint64_t drawsPerRecord_;
    std::vector<std::unique_ptr<TSlot>> slots_;
    std::vector<std::thread> workers_;

    std::mutex mutex_;
    std::condition_variable room_;  // a slot was freed, or the run stops
    std::condition_variable ready_; // an item is ready, or a worker failed
    std::uint64_t next_ = 0;        // the next item a worker takes
    std::uint64_t written_ = 0;     // the items written
    bool stop_ = false;
    std::exception_ptr failure_;
};

} // namespace

void WriteRecordsInParallel(const TParallelJob& job, std::uint32_t threads, TOutputFile& output,
                            const std::function<void()>& serviceEvents, std::size_t workBytes) {
    threads = std::clamp<std::uint32_t>(threads, 1, kMaxThreads);
    // Two buffers a thread, all of them within the bound.
    workBytes = std::max<std::size_t>(1, std::min(workBytes, kWorkBytesInFlight / (std::size_t{2} * threads)));
    const TWorkPlan plan = PlanWork(job, workBytes);
    if (plan.Items == 0)
        return;
    TParallelWriter writer(job, plan, static_cast<std::uint32_t>(std::min<std::uint64_t>(threads, plan.Items)));
    writer.WriteAll(output, serviceEvents);
}
