#include "cli/like_file.h"

#include <cerrno>
#include <cstring>
#include <htslib/kseq.h>
#include <memory>
#include <sys/types.h>

#include "cli/htslib_calls.h"

namespace {

// The reader under kseq. kseq takes a read that fails for the end of the file at best and
// reads on past it at worst, so a failure is kept here and the reader says "end".
struct TLikeInput {
    const THtslibCalls* Calls = nullptr;
    BGZF* File = nullptr;
    bool Failed = false;
    int Error = 0; // errno of a failed system call, 0 for a fault in the compressed data
};

int ReadLikeInput(TLikeInput* input, void* buffer, int size) {
    errno = 0;
    const ssize_t read = input->Calls->Read(input->File, buffer, static_cast<std::size_t>(size));
    if (read < 0) {
        input->Failed = true;
        input->Error = (input->File->errcode & BGZF_ERR_IO) != 0 ? errno : 0;
        return 0;
    }
    return static_cast<int>(read);
}

// htslib's reader is a macro that expands here, with its own int and size_t mixing; its
// conversions are htslib's to answer for, not this file's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
KSEQ_INIT(TLikeInput*, ReadLikeInput)
#pragma GCC diagnostic pop

struct TCloseFile {
    const THtslibCalls* Calls;
    void operator()(BGZF* file) const { Calls->Close(file); }
};
struct TDestroySequence {
    void operator()(kseq_t* sequence) const { kseq_destroy(sequence); }
};

// The nucleotide index of each byte: 0..3 for a, c, g, t (and u), 4 for every other.
constexpr std::array<std::uint8_t, 256> NucleotideIndex() {
    std::array<std::uint8_t, 256> index{};
    index.fill(4);
    index['a'] = index['A'] = 0;
    index['c'] = index['C'] = 1;
    index['g'] = index['G'] = 2;
    index['t'] = index['T'] = index['u'] = index['U'] = 3;
    return index;
}
constexpr std::array<std::uint8_t, 256> kNucleotideIndex = NucleotideIndex();

} // namespace

std::array<std::uint64_t, 4> CountNucleotides(const std::string& path) {
    const THtslibCalls* const calls = HtslibCalls();
    if (calls == nullptr)
        throw EUnreadableFile(path + ": reading FASTA or FASTQ takes htslib, and this system has no " + HtslibName());
    // htslib writes its own complaints to stderr; the failures are told here, once.
    calls->SetLogLevel(HTS_LOG_OFF);
    errno = 0;
    const std::unique_ptr<BGZF, TCloseFile> file(calls->Open(path.c_str(), "r"), TCloseFile{calls});
    if (!file)
        throw EUnreadableFile(path + ": " + (errno != 0 ? std::strerror(errno) : "cannot be opened"));
    TLikeInput input{calls, file.get()};
    const std::unique_ptr<kseq_t, TDestroySequence> sequence(kseq_init(&input));

    std::array<std::uint64_t, 5> counts{};
    int status = 0;
    while ((status = kseq_read(sequence.get())) >= 0) {
        const auto* letters = reinterpret_cast<const unsigned char*>(sequence->seq.s);
        for (std::size_t i = 0; i < sequence->seq.l; ++i)
            ++counts[kNucleotideIndex[letters[i]]];
    }
    if (input.Failed)
        throw EUnreadableFile(path + ": " +
                              (input.Error != 0 ? std::strerror(input.Error) : "damaged or cut-short compressed data"));
    if (status == -2)
        throw EUnreadableFile(path + ": a FASTQ record's quality line is missing or not as long as its sequence");
    if (status < -2)
        throw EUnreadableFile(path + ": a sequence too long to read");
    return {counts[0], counts[1], counts[2], counts[3]};
}
