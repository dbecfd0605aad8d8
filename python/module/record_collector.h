#pragma once
// The output of a run of the command line taken in memory rather than written to a file: the
// records in the FASTA layout with each sequence on one line (">" name LF letters LF), read
// back into names and letters as the run hands them over, in order. The letters go into rows
// of one length that the caller holds (a numpy array's), or into a string for each record.
// Every write first asks the signal watch, and fails with EINTR after Ctrl-C, which ends the
// run as any failed write does.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/output/file_system.h"
#include "python/module/signal_watch.h"

class TRecordCollector final : public TFileSystem {
public:
    // The letters of `count` records of `length` letters into `rows`, count * length bytes.
    TRecordCollector(TSignalWatch& watch, std::uint8_t* rows, std::uint64_t count, std::uint64_t length);
    // Each record's name and letters into Names() and Letters().
    explicit TRecordCollector(TSignalWatch& watch);

    int OpenForWriting(const std::string& name, int& handle) override;
    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override;
    int Truncate(int /*handle*/, std::uint64_t /*size*/) override { return ENOTSUP; }
    int Close(int /*handle*/) override { return 0; }
    // Nothing lies in memory under a name: no file of the run's can be this one.
    int Status(const std::string& /*name*/, TFileStatus& /*status*/) override { return ENOENT; }

    std::uint64_t Records() const { return records_; }
    const std::vector<std::string>& Names() const { return names_; }
    const std::vector<std::string>& Letters() const { return letters_; }
    // Whether the bytes were records of the layout and, with rows, of their count and length.
    bool Whole() const { return !broken_ && !inRecord_ && (rows_ == nullptr || records_ == count_); }

private:
    void Take(std::string_view bytes);

    TSignalWatch& watch_;
    std::uint8_t* const rows_ = nullptr;
    const std::uint64_t count_ = 0;
    const std::uint64_t length_ = 0;
    std::vector<std::string> names_;
    std::vector<std::string> letters_;
    std::uint64_t records_ = 0;
    bool inRecord_ = false;    // past the header's line end, in the letters
    bool inHeader_ = false;    // past the ">"
    std::uint64_t column_ = 0; // the letters of the record so far
    bool broken_ = false;
};
