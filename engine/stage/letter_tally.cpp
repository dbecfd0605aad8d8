#include "engine/stage/letter_tally.h"

#include <algorithm>
#include <utility>

namespace {

class TTallyWork final : public TByteStage::TWork {
public:
    std::unique_ptr<TByteStage::TWork> Next;
    std::string_view Bytes;
    std::array<std::uint64_t, 5> Counts{}; // the four letters and the records' marks
};

// Adds the counts of the four letters and of the mark in `bytes` to `counts`: one pass of byte
// compares that the compiler turns into vector compares, in runs short enough for 8-bit
// lanes (a pass for each letter took twice as long).
void CountInto(std::string_view bytes, const std::array<char, 5>& letters, std::array<std::uint64_t, 5>& counts) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const std::size_t run = std::min<std::size_t>(left, 255);
        unsigned char found[5] = {};
        for (std::size_t i = 0; i < run; ++i) {
            const char c = data[i];
            for (std::size_t k = 0; k < 5; ++k)
                found[k] = static_cast<unsigned char>(found[k] + (c == letters[k]));
        }
        for (std::size_t k = 0; k < 5; ++k)
            counts[k] += found[k];
        data += run;
        left -= run;
    }
}

} // namespace

TLetterTally::TLetterTally(const TRecordLayout& layout, bool rna, std::uint32_t length, TByteStage* next)
    : next_(next) {
    letters_[4] = layout.Fastq ? '\n' : '>';
    marksPerRecord_ = layout.Fastq ? 4 : 1;
    const std::string bases = rna ? "acgu" : "acgt";
    const std::string header = layout.Prefix + layout.Suffix;
    for (std::size_t i = 0; i < 4; ++i) {
        letters_[i] = layout.Upper ? static_cast<char>(bases[i] & ~0x20) : bases[i];
        prefixLetters_[i] = static_cast<std::uint64_t>(std::count(header.begin(), header.end(), letters_[i]));
        if (layout.Fastq && layout.Quality == letters_[i])
            prefixLetters_[i] += length;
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
    work.Bytes = bytes;
    work.Counts = {};
    CountInto(bytes, letters_, work.Counts);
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
    headers_ += work.Counts[4];
    bytes_ += work.Bytes.size();
}

void TLetterTally::Finish(TOutputFile& output) {
    if (next_ != nullptr)
        next_->Finish(output);
}

void TLetterTally::Recount() {
    counts_ = {};
    headers_ = 0;
    bytes_ = 0;
}

void TLetterTally::Count(std::string_view bytes) {
    std::array<std::uint64_t, 5> counts{};
    CountInto(bytes, letters_, counts);
    for (std::size_t i = 0; i < 4; ++i)
        counts_[i] += counts[i];
    headers_ += counts[4];
    bytes_ += bytes.size();
}

void TLetterTally::TakeOutNames(TRecordName name, std::uint64_t count) {
    name_ = std::move(name);
    names_ = count;
}

std::array<std::uint64_t, 4> TLetterTally::Letters() const {
    std::array<std::uint64_t, 4> letters = counts_;
    // Each record's header is one '>' and those of its name (FASTQ records, which have no
    // names, are four line ends): the records whose headers were counted are found by walking
    // their names.
    std::uint64_t records = headers_ / marksPerRecord_;
    if (name_) {
        records = 0;
        for (std::uint64_t seen = 0; seen < headers_ && records < names_; ++records) {
            const std::string_view name = name_(records);
            seen += 1 + static_cast<std::uint64_t>(std::count(name.begin(), name.end(), '>'));
            for (std::size_t i = 0; i < 4; ++i)
                letters[i] -= static_cast<std::uint64_t>(std::count(name.begin(), name.end(), letters_[i]));
        }
    }
    for (std::size_t i = 0; i < 4; ++i)
        letters[i] -= records * prefixLetters_[i];
    return letters;
}
