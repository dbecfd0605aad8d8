#pragma once

// The file system of quilem-cli: the machine's own, except that the name "-", and any name of
// the file that the standard output already is (/dev/stdout, /proc/self/fd/1, the file of a
// `>>`), stand for the standard output. Opening it hands back a duplicate of the standard output's descriptor and
// neither empties nor locks it, so the records reach a pipe, a terminal or whatever the shell
// redirected the standard output to, byte for byte as they would reach a file.
//
// It also notes when a write finds the reading end of a pipe closed (EPIPE; SIGPIPE is to be
// ignored), so that the front end can end quietly, as standard tools do, instead of
// reporting an I/O error.
//
// The lock of a regular output lasts past the output's close, until this file system is done
// with (the end of the run): the index and the report that the run puts beside the output after
// its records are in place before another run may open the output and empty it.
//
// The files beside the output are made through it too, and the files read through it are read;
// their calls go to the machine's file system as they are, except that the status of "-" is that
// of the standard output.

#include <functional>
#include <string>
#include <vector>

#include "engine/output/file_system.h"

class TCliFileSystem final : public TFileSystem {
public:
    static constexpr const char* kStandardOutputName = "-";

    explicit TCliFileSystem(TFileSystem& system = SystemFileSystem(), int standardOutput = 1);
    // Releases the output's lock.
    ~TCliFileSystem() override;
    TCliFileSystem(const TCliFileSystem&) = delete;
    TCliFileSystem& operator=(const TCliFileSystem&) = delete;

    int OpenForWriting(const std::string& name, int& handle) override;
    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override;
    int Truncate(int handle, std::uint64_t size) override;
    int Close(int handle) override;
    int Status(const std::string& name, TFileStatus& status) override;
    int StatusOf(int handle, TFileStatus& status) override;
    int CreateTemporary(const std::string& beside, std::string& name, int& handle) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Remove(const std::string& name) override;

    // The files named are removed once the output has opened (an index, a report of an earlier
    // run, which describe bytes that the open has just emptied); until then they stay, since an
    // output that cannot be opened keeps the bytes that they describe.
    void RemoveWhenOpened(std::vector<std::string> names) { removeWhenOpened_ = std::move(names); }
    // Called once the output has opened, after those are removed.
    void WhenOpened(std::function<void()> call) { whenOpened_ = std::move(call); }
    // The file opened is a temporary one that is to take the name `name`: an interrupt's line
    // names that.
    void ShowAs(std::string name) { shownName_ = std::move(name); }
    int ReadBack(int handle, std::uint64_t offset, std::span<char> into, std::size_t& read) override {
        return system_.ReadBack(handle, offset, into, read);
    }
    int RemoveOpen(int handle, const std::string& name) override;
    int OpenForReading(const std::string& name, int& handle) override;
    int Read(int handle, std::span<char> into, std::size_t& read) override { return system_.Read(handle, into, read); }
    int Duplicate(int handle, int& copy) override { return system_.Duplicate(handle, copy); }
    int WriteNothing(int handle) override { return system_.WriteNothing(handle); }
    int OpenToHold(const std::string& name, int& handle) override { return system_.OpenToHold(name, handle); }

    // Whether `name` is "-" or names the file that the standard output is.
    bool NamesStandardOutput(const std::string& name) const;
    // Whether a write has found the reader of its pipe gone.
    bool ReaderGone() const { return readerGone_; }

private:
    void RemoveStale();

    TFileSystem& system_;
    int standardOutput_;
    int standardOutputHandle_ = -1;         // the duplicate handed out
    std::uint64_t standardOutputStart_ = 0; // where the run's bytes start in it, when it is a file
    bool readerGone_ = false;
    std::vector<std::string> removeWhenOpened_;
    std::function<void()> whenOpened_;
    // A copy of the output's handle that keeps its lock after the output is closed; -1 for none.
    int held_ = -1;
    std::string shownName_;
    std::vector<int> reading_; // the handles of files open for reading, which no cleanup watches
};
