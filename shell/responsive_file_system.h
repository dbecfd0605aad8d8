#pragma once

// The desktop program's file system: the system's calls, except that creating or emptying the
// output file runs on a thread of its own while the window goes on handling its events. Emptying
// a large file is the file system's work of freeing its blocks, seconds for some gigabytes on
// ext4, and a window that answers nothing meanwhile cannot even show that Stop was pressed.
//
// For the user-interface thread. While OpenForWriting waits, any event handler may run nested
// inside it, as inside a run's ServiceEvents; the window defers what would touch the output file
// during a run (File > Save) and only marks Stop and the end, which the run sees once the file
// is open. Every other call goes straight to the inner file system.

#include "engine/output/file_system.h"

class TResponsiveFileSystem final : public TFileSystem {
public:
    explicit TResponsiveFileSystem(TFileSystem& inner = SystemFileSystem()) : inner_(inner) {}

    int OpenForWriting(const std::string& name, int& handle) override;
    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override {
        return inner_.Write(handle, pieces, written);
    }
    int Truncate(int handle, std::uint64_t size) override { return inner_.Truncate(handle, size); }
    int ReadBack(int handle, std::uint64_t offset, std::span<char> into, std::size_t& read) override {
        return inner_.ReadBack(handle, offset, into, read);
    }
    int RemoveOpen(int handle, const std::string& name) override { return inner_.RemoveOpen(handle, name); }
    int Close(int handle) override { return inner_.Close(handle); }
    int OpenForReading(const std::string& name, int& handle) override { return inner_.OpenForReading(name, handle); }
    int Read(int handle, std::span<char> into, std::size_t& read) override { return inner_.Read(handle, into, read); }
    int Status(const std::string& name, TFileStatus& status) override { return inner_.Status(name, status); }
    int StatusOf(int handle, TFileStatus& status) override { return inner_.StatusOf(handle, status); }
    int CreateTemporary(const std::string& beside, std::string& name, int& handle) override {
        return inner_.CreateTemporary(beside, name, handle);
    }
    int ResolveLinks(const std::string& name, std::string& resolved) override {
        return inner_.ResolveLinks(name, resolved);
    }
    int Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
    int Remove(const std::string& name) override { return inner_.Remove(name); }

private:
    TFileSystem& inner_;
};
