#include "engine/run/work_plan.h"

#include <algorithm>

#include "engine/output/shape_layout.h"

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
std::uint64_t ItemSizeOf(std::uint64_t runBytes, std::uint32_t threads, std::size_t workBytes) {
    const std::uint64_t bound = std::max<std::size_t>(1, std::min(workBytes, kWorkBytesInFlight / threads));
    // A short run takes smaller items, so that every thread gets several of them to draw while
    // another writes; but none below a size where the write calls would take over.
    const std::uint64_t share = runBytes / (std::uint64_t{threads} * kItemsPerThread);
    const std::uint64_t size = std::min(bound, std::max(share, kLeastWorkBytes));
    // And as many items as the threads share evenly, so that in a short run no thread is left
    // to draw the last one alone.
    const std::uint64_t items = CeilDiv(CeilDiv(runBytes, size), threads) * threads;
    return std::max<std::uint64_t>(1, CeilDiv(runBytes, items));
}

std::uint64_t ItemSize(const TWorkShape& shape, std::uint32_t threads, std::size_t workBytes) {
    // Saturated: a run of more than 2^64 bytes only needs to count as a long one.
    const std::uint64_t recordBytes = shape.Layout.RecordSize(shape.FirstRecord + shape.Count - 1, shape.Length);
    const std::uint64_t runBytes = recordBytes > UINT64_MAX / shape.Count ? UINT64_MAX : recordBytes * shape.Count;
    return ItemSizeOf(runBytes, threads, workBytes);
}

// The letters of a piece of a record whose header is `header` bytes, for items of `size`: a
// piece holds at most the header line, its letters with the ends of the lines they complete,
// the end of a last part line and the blank line. Only a record's first piece has the header,
// so the letters of a piece fill the work size without it: a long prefix makes that piece
// larger by the header, never every piece small (with a header of about the work size that
// would be pieces of one letter). And the most bytes such a piece can have.
struct TPieceCut {
    std::uint64_t Letters = 1;
    std::uint64_t Capacity = 1;
};

TPieceCut CutPieces(const TRecordLayout& layout, std::uint64_t header, std::uint64_t size, std::uint32_t length) {
    const std::uint64_t lineEnd = layout.LineEnd().size();
    const std::uint64_t fixed = 3 * lineEnd;
    const std::uint64_t room = size > fixed ? size - fixed : 1;
    const std::uint64_t width = layout.Width;
    std::uint64_t letters = width == 0 ? room : room * width / (width + lineEnd);
    letters = std::clamp<std::uint64_t>(letters, 1, length);
    const std::uint64_t lineEnds = width == 0 ? 1 : letters / width + 2;
    return {letters, header + lineEnd + letters + lineEnds * lineEnd + lineEnd};
}

} // namespace

std::uint32_t DefaultThreadsForRun(std::uint64_t runBytes, std::uint32_t most) {
    const std::uint64_t worth = std::max<std::uint64_t>(1, runBytes / kRunBytesPerDefaultThread);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(worth, std::max<std::uint32_t>(most, 1)));
}

std::uint32_t MostPlainOutputThreads(TDrawPath path) {
    return path == dpPortable ? 3 : 2;
}

TWorkPlan PlanWork(const TWorkShape& shape, std::uint32_t threads, std::size_t workBytes) {
    TWorkPlan plan;
    if (shape.Count == 0)
        return plan;
    threads = std::clamp<std::uint32_t>(threads, 1, kMaxThreads);
    const std::uint64_t size = ItemSize(shape, threads, workBytes);
    const TRecordLayout& layout = shape.Layout;
    const std::uint32_t last = shape.FirstRecord + shape.Count - 1;
    // The last record has the longest number, so no record is longer.
    const std::uint64_t recordBytes = layout.RecordSize(last, shape.Length);
    if (recordBytes <= size) {
        // Two records of 0.6 of the size make a fuller write than one.
        const std::uint64_t nearest = (size + recordBytes / 2) / recordBytes;
        plan.RecordsPerItem = static_cast<std::uint32_t>(std::min<std::uint64_t>(nearest, shape.Count));
        plan.Items = CeilDiv(shape.Count, plan.RecordsPerItem);
        plan.Capacity = static_cast<std::size_t>(plan.RecordsPerItem * recordBytes);
    } else {
        const TPieceCut cut = CutPieces(layout, layout.HeaderText(last).size(), size, shape.Length);
        plan.LettersPerPiece = static_cast<std::uint32_t>(cut.Letters);
        plan.LetterPieces = static_cast<std::uint32_t>(CeilDiv(shape.Length, cut.Letters));
        plan.PiecesPerRecord = layout.Fastq ? 2 * plan.LetterPieces : plan.LetterPieces;
        plan.Items = std::uint64_t{shape.Count} * plan.PiecesPerRecord;
        // The "+" line of FASTQ ends the last piece of letters.
        const std::uint64_t plusLine = layout.Fastq ? 1 + layout.LineEnd().size() : 0;
        plan.Capacity = static_cast<std::size_t>(cut.Capacity + plusLine);
    }
    plan.Threads = static_cast<std::uint32_t>(std::min<std::uint64_t>(threads, plan.Items));
    return plan;
}

TShapedWorkPlan PlanShapedWork(const TRecordShape& shape, std::uint32_t first, std::uint32_t count,
                               const TRecordLayout& layout, std::uint32_t threads, std::size_t workBytes) {
    TShapedWorkPlan shaped;
    TWorkPlan& plan = shaped.Plan;
    if (count == 0)
        return shaped;
    threads = std::clamp<std::uint32_t>(threads, 1, kMaxThreads);
    const std::uint64_t end = std::uint64_t{first} + count;
    const auto recordSize = [&](std::uint64_t number) {
        return ShapeRecordSize(layout, shape, static_cast<std::uint32_t>(number));
    };
    std::uint64_t runBytes = 0;
    for (std::uint64_t number = first; number < end; ++number)
        runBytes += recordSize(number);
    const std::uint64_t size = ItemSizeOf(runBytes, threads, workBytes);
    // Records go into the open item while it stays within one and a half times the size; a
    // record that alone is larger than the size (and has letters to cut) is cut.
    const std::uint64_t most = size + size / 2;
    std::uint64_t capacity = 1;
    std::uint64_t offset = 0;
    TWorkItem open;
    std::uint64_t openBytes = 0;
    const auto close = [&] {
        if (openBytes == 0)
            return;
        shaped.Items.push_back(open);
        capacity = std::max(capacity, openBytes);
        openBytes = 0;
    };
    for (std::uint64_t number = first; number < end; ++number) {
        const auto record = static_cast<std::uint32_t>(number);
        const std::uint64_t bytes = recordSize(number);
        const std::uint32_t length = shape.Length(record);
        if (bytes > size && length > 1) {
            close();
            const TPieceCut cut = CutPieces(layout, layout.HeaderText(record, shape.Name(record)).size(), size, length);
            for (std::uint64_t begin = 0; begin < length; begin += cut.Letters) {
                TWorkItem piece;
                piece.Record = record;
                piece.Piece = true;
                piece.Begin = static_cast<std::uint32_t>(begin);
                piece.End = static_cast<std::uint32_t>(std::min<std::uint64_t>(begin + cut.Letters, length));
                piece.Offset = offset + (begin == 0 ? 0 : layout.LetterOffset(record, piece.Begin, shape.Name(record)));
                shaped.Items.push_back(piece);
            }
            // A FASTQ read's qualities, cut as its letters, after the "+" line that ends the last
            // piece of them; no item holds a whole quality line.
            const std::uint64_t qualities = offset + bytes - layout.QualitySize(length);
            for (std::uint64_t begin = 0; layout.Fastq && begin < length; begin += cut.Letters) {
                TWorkItem piece;
                piece.Record = record;
                piece.Piece = true;
                piece.Quality = true;
                piece.Begin = static_cast<std::uint32_t>(begin);
                piece.End = static_cast<std::uint32_t>(std::min<std::uint64_t>(begin + cut.Letters, length));
                piece.Offset = qualities + begin;
                shaped.Items.push_back(piece);
            }
            const std::uint64_t plusLine = layout.Fastq ? 1 + layout.LineEnd().size() : 0;
            capacity = std::max(capacity, cut.Capacity + plusLine);
            offset += bytes;
            continue;
        }
        if (openBytes != 0 && openBytes + bytes > most)
            close();
        if (openBytes == 0) {
            open = TWorkItem{};
            open.Record = record;
            open.Records = 0;
            open.Offset = offset;
        }
        ++open.Records;
        openBytes += bytes;
        offset += bytes;
    }
    close();
    plan.Items = shaped.Items.size();
    plan.Capacity = static_cast<std::size_t>(capacity);
    plan.Threads = static_cast<std::uint32_t>(std::min<std::uint64_t>(threads, plan.Items));
    return shaped;
}

TShapedWorkPlan PlanRunWork(const TRecordShape& shape, std::uint32_t first, std::uint32_t count,
                            const TRecordLayout& layout, std::uint32_t threads, std::size_t workBytes) {
    const auto length = shape.UniformLength();
    if (!length)
        return PlanShapedWork(shape, first, count, layout, threads, workBytes);
    TShapedWorkPlan plan;
    if (*length == 0)
        return plan;
    TWorkShape cut;
    cut.Length = *length;
    cut.Count = count;
    cut.FirstRecord = first;
    cut.Layout = layout;
    plan.Plan = PlanWork(cut, threads, workBytes);
    return plan;
}
