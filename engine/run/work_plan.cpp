#include "engine/run/work_plan.h"

#include <algorithm>

namespace {

// A short run is cut so that each thread gets at least this many items, each at least this
// large.
constexpr std::uint64_t kItemsPerThread = 4;
constexpr std::uint64_t kLeastWorkBytes = std::uint64_t{64} << 10;

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return a / b + (a % b != 0 ? 1 : 0);
}

// The size an item aims at: within the threads' share of the bytes in flight, smaller for a
// short run, and one that cuts the run into a number of items the threads share evenly.
std::uint64_t ItemSize(const TWorkShape& shape, std::uint32_t threads, std::size_t workBytes) {
    const std::uint64_t bound = std::max<std::size_t>(1, std::min(workBytes, kWorkBytesInFlight / threads));
    // Saturated: a run of more than 2^64 bytes only needs to count as a long one.
    const std::uint64_t recordBytes = shape.Layout.RecordSize(shape.FirstRecord + shape.Count - 1, shape.Length);
    const std::uint64_t runBytes = recordBytes > UINT64_MAX / shape.Count ? UINT64_MAX : recordBytes * shape.Count;
    // A short run takes smaller items, so that every thread gets several of them to draw while
    // another writes; but none below a size where the write calls would take over.
    const std::uint64_t share = runBytes / (std::uint64_t{threads} * kItemsPerThread);
    const std::uint64_t size = std::min(bound, std::max(share, kLeastWorkBytes));
    // And as many items as the threads share evenly, so that in a short run no thread is left
    // to draw the last one alone.
    const std::uint64_t items = CeilDiv(CeilDiv(runBytes, size), threads) * threads;
    return std::max<std::uint64_t>(1, CeilDiv(runBytes, items));
}

} // namespace

TWorkPlan PlanWork(const TWorkShape& shape, std::uint32_t threads, std::size_t workBytes) {
    TWorkPlan plan;
    if (shape.Count == 0)
        return plan;
    threads = std::clamp<std::uint32_t>(threads, 1, kMaxThreads);
    const std::uint64_t size = ItemSize(shape, threads, workBytes);
    const TRecordLayout& layout = shape.Layout;
    const std::uint32_t last = shape.FirstRecord + shape.Count - 1;
    const std::uint64_t lineEnd = layout.LineEnd().size();
    // The last record has the longest number, so no record is longer.
    const std::uint64_t recordBytes = layout.RecordSize(last, shape.Length);
    if (recordBytes <= size) {
        // Two records of 0.6 of the size make a fuller write than one.
        const std::uint64_t nearest = (size + recordBytes / 2) / recordBytes;
        plan.RecordsPerItem = static_cast<std::uint32_t>(std::min<std::uint64_t>(nearest, shape.Count));
        plan.Items = CeilDiv(shape.Count, plan.RecordsPerItem);
        plan.Capacity = static_cast<std::size_t>(plan.RecordsPerItem * recordBytes);
    } else {
        // A piece holds at most the header line, its letters with the ends of the lines they
        // complete, the end of a last part line and the blank line. Only a record's first piece
        // has the header, so the letters of a piece fill the work size without it: a long
        // prefix makes that piece larger by the header, never every piece small (with a header
        // of about the work size that would be pieces of one letter).
        const std::uint64_t header = layout.HeaderText(last).size() + lineEnd;
        const std::uint64_t fixed = 3 * lineEnd;
        const std::uint64_t room = size > fixed ? size - fixed : 1;
        const std::uint64_t width = layout.Width;
        std::uint64_t letters = width == 0 ? room : room * width / (width + lineEnd);
        letters = std::clamp<std::uint64_t>(letters, 1, shape.Length);
        plan.LettersPerPiece = static_cast<std::uint32_t>(letters);
        plan.LetterPieces = static_cast<std::uint32_t>(CeilDiv(shape.Length, letters));
        plan.PiecesPerRecord = layout.Fastq ? 2 * plan.LetterPieces : plan.LetterPieces;
        plan.Items = std::uint64_t{shape.Count} * plan.PiecesPerRecord;
        const std::uint64_t lineEnds = width == 0 ? 1 : letters / width + 2;
        // The "+" line of FASTQ ends the last piece of letters.
        const std::uint64_t plusLine = layout.Fastq ? 1 + lineEnd : 0;
        plan.Capacity = static_cast<std::size_t>(header + letters + lineEnds * lineEnd + lineEnd + plusLine);
    }
    plan.Threads = static_cast<std::uint32_t>(std::min<std::uint64_t>(threads, plan.Items));
    return plan;
}
