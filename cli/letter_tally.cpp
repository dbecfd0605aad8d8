/*
 * Counts the nucleotide letters, headers and bytes of an output on their way to the next stage, or
 * to the file when there is none. Prepare counts into its own work item and leaves the totals
 * alone; Pass adds those counts to the totals without a lock, so calls of Pass must not overlap.
 * Letters then takes the letters of the header prefixes out again.
 */
#include "cli/letter_tally.h"

#include <algorithm>

namespace {

class TTallyWork final : public TByteStage::TWork {
public:
    std::unique_ptr<TByteStage::TWork> Next;
    std::string_view Bytes;
    std::array<std::uint64_t, 4> Counts{};
    std::uint64_t Headers = 0;
};

// The count of `letter` in `bytes`: a byte compare that the compiler turns into vector
// compares, in runs short enough for 8-bit lanes.
std::uint64_t CountOf(std::string_view bytes, char letter) {
    std::uint64_t count = 0;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A run of 255 gives at most 255 matches, the most an unsigned char holds; with 256 equal
        // letters it would wrap to 0.
        const std::size_t run = std::min<std::size_t>(left, 255);
        unsigned char found = 0;
        for (std::size_t i = 0; i < run; ++i)
            found = static_cast<unsigned char>(found + (data[i] == letter));
        count += found;
        data += run;
        left -= run;
    }
    return count;
}

} // namespace

TLetterTally::TLetterTally(const TRecordLayout& layout, bool rna, TByteStage* next) : next_(next) {
    const std::string bases = rna ? "acgu" : "acgt";
    for (std::size_t i = 0; i < 4; ++i) {
        letters_[i] = layout.Upper ? static_cast<char>(bases[i] & ~0x20) : bases[i];
        prefixLetters_[i] =
            static_cast<std::uint64_t>(std::count(layout.Prefix.begin(), layout.Prefix.end(), letters_[i]));
    }
}

std::unique_ptr<TByteStage::TWork> TLetterTally::NewWork() {
    auto work = std::make_unique<TTallyWork>();
    if (next_ != nullptr)
        work->Next = next_->NewWork();
    return work;
}

void TLetterTally::Prepare(TWork& base, std::uint64_t offset, std::string_view bytes) {
    auto& work = static_cast<TTallyWork&>(base);
    // Only a view is kept, so the bytes must stay in place until Pass has handed them on.
    work.Bytes = bytes;
    for (std::size_t i = 0; i < 4; ++i)
        work.Counts[i] = CountOf(bytes, letters_[i]);
    work.Headers = CountOf(bytes, '>');
    if (next_ != nullptr)
        next_->Prepare(*work.Next, offset, bytes);
}

void TLetterTally::Pass(TWork& base, TOutputFile& output) {
    auto& work = static_cast<TTallyWork&>(base);
    if (next_ != nullptr)
        next_->Pass(*work.Next, output);
    else
        output.Write(work.Bytes);
    // Counted once the bytes are handed over: a failed write leaves them out.
    for (std::size_t i = 0; i < 4; ++i)
        counts_[i] += work.Counts[i];
    headers_ += work.Headers;
    bytes_ += work.Bytes.size();
}

void TLetterTally::Finish(TOutputFile& output) {
    if (next_ != nullptr)
        next_->Finish(output);
}

std::array<std::uint64_t, 4> TLetterTally::Letters() const {
    std::array<std::uint64_t, 4> letters = counts_;
    // A prefix of cat in a lower-case layout adds one a, one c and one t a header: after 10
    // headers, 10 are taken off each of those.
    for (std::size_t i = 0; i < 4; ++i)
        letters[i] -= headers_ * prefixLetters_[i];
    return letters;
}
