#pragma once
// The machine's file system for a run that write() makes, which keeps the first failure of a
// call with the name of the file it was made on, so that the Python error carries the system's
// error number and the file's name beside the command line's words; and which fails the next
// write with EINTR after Ctrl-C, so that the run ends as after any failed write, leaving the
// file holding whole records.

#include <map>
#include <string>

#include "engine/output/file_system.h"
#include "python/module/signal_watch.h"

class TWatchedFileSystem final : public TFileSystem {
public:
    TWatchedFileSystem(TFileSystem& system, TSignalWatch& watch) : system_(system), watch_(watch) {}

    int OpenForWriting(const std::string& name, int& handle) override;
    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override;
    int Truncate(int handle, std::uint64_t size) override { return Kept(system_.Truncate(handle, size), handle); }
    int ReadBack(int handle, std::uint64_t offset, std::span<char> into, std::size_t& read) override {
        return Kept(system_.ReadBack(handle, offset, into, read), handle);
    }
    int RemoveOpen(int handle, const std::string& name) override { return system_.RemoveOpen(handle, name); }
    int Close(int handle) override;
    int OpenForReading(const std::string& name, int& handle) override;
    int Read(int handle, std::span<char> into, std::size_t& read) override {
        return Kept(system_.Read(handle, into, read), handle);
    }
    int Status(const std::string& name, TFileStatus& status) override { return system_.Status(name, status); }
    int StatusOf(int handle, TFileStatus& status) override { return system_.StatusOf(handle, status); }
    int CreateTemporary(const std::string& beside, std::string& name, int& handle) override;
    int ResolveLinks(const std::string& name, std::string& resolved) override {
        return system_.ResolveLinks(name, resolved);
    }
    int Rename(const std::string& from, const std::string& to) override { return Kept(system_.Rename(from, to), to); }
    int Remove(const std::string& name) override { return system_.Remove(name); }

    // The first failure's error number (0: none) and the file it was made on.
    int Error() const { return error_; }
    const std::string& ErrorFile() const { return errorFile_; }

private:
    int Kept(int error, int handle);
    int Kept(int error, const std::string& name);

    TFileSystem& system_;
    TSignalWatch& watch_;
    std::map<int, std::string> names_;
    int error_ = 0;
    std::string errorFile_;
};
