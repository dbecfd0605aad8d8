#include "cli/input/like_file.h"

#include <cerrno>
#include <cstring>
#include <htslib/bgzf.h>
#include <htslib/hts_log.h>
#include <memory>
#include <sys/types.h>
#include <vector>

#include "cli/input/htslib_calls.h"
#include "cli/input/like_file_scanner.h"

namespace {

struct TCloseFile {
    const THtslibCalls* Calls;
    void operator()(BGZF* file) const { Calls->Close(file); }
};

// Enough to keep the reads few; the scanner keeps nothing of a chunk once it is counted.
constexpr std::size_t kChunkSize = 256 * 1024;

} // namespace

std::array<std::uint64_t, 4> CountNucleotides(const std::string& path, TKmerCounts* words) {
    const THtslibCalls* const calls = HtslibCalls();
    if (calls == nullptr)
        throw EUnreadableFile(path + ": reading FASTA or FASTQ takes htslib, and this system has no " + HtslibName());
    // htslib writes its own complaints to stderr; the failures are told here, once.
    calls->SetLogLevel(HTS_LOG_OFF);
    errno = 0;
    const std::unique_ptr<BGZF, TCloseFile> file(calls->Open(path.c_str(), "r"), TCloseFile{calls});
    if (!file)
        throw EUnreadableFile(path + ": " + (errno != 0 ? std::strerror(errno) : "cannot be opened"));
    // BGZF, gzip and plain files alike come through bgzf_read, decompressed a block at a time.
    TLikeScanner scanner(words);
    std::vector<char> chunk(kChunkSize);
    for (;;) {
        errno = 0;
        const ssize_t read = calls->Read(file.get(), chunk.data(), chunk.size());
        if (read < 0) {
            const int error = (file->errcode & BGZF_ERR_IO) != 0 ? errno : 0;
            throw EUnreadableFile(path + ": " +
                                  (error != 0 ? std::strerror(error) : "damaged or cut-short compressed data"));
        }
        if (read == 0)
            break;
        if (!scanner.Take({chunk.data(), static_cast<std::size_t>(read)}))
            break;
    }
    if (!scanner.Finish())
        throw EUnreadableFile(path + ": " + scanner.Fault());
    return scanner.Counts();
}
