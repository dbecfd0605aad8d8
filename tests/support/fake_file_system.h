#pragma once

// An in-memory file system for the suites of files written and read: it keeps what each file
// received, logs the calls, and fails the way a test asks (a refused open, a disk that fills, a
// failing release, a file that cannot be read). Files beside the output are made under NAME.tmp
// and renamed; `Failing` makes one call on one file fail, keyed by the call and the file's name:
// "create x.fa.fai" (its temporary file), "write x.fa.fai.tmp", "close x.fa.fai.tmp",
// "rename x.fa.fai"; of a file read, "open for reading r.json" and "read r.json".

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/output/file_system.h"

class TFakeFileSystem : public TFileSystem {
public:
    std::map<std::string, std::string> Files;
    std::vector<std::string> Calls;
    int OpenError = 0;
    int CloseError = 0;
    // Bytes the disk still takes; a write beyond them is cut short and then fails.
    std::size_t FreeBytes = static_cast<std::size_t>(-1);
    std::map<std::string, int> Failing;
    // Names that lead to a folder, and to a device; every file of Files is a regular one.
    std::set<std::string> Folders{".", "/"};
    std::set<std::string> Devices;

    int OpenForWriting(const std::string& name, int& handle) override {
        Calls.push_back("open " + name);
        if (OpenError != 0)
            return OpenError;
        names_.push_back(name);
        Files[name].clear();
        handle = static_cast<int>(names_.size()) - 1;
        return 0;
    }

    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override {
        std::size_t size = 0;
        for (std::string_view piece : pieces)
            size += piece.size();
        Calls.push_back("write " + std::to_string(size));
        written = 0;
        if (const int error = FailureOf("write " + NameOf(handle)); error != 0)
            return error;
        for (std::string_view piece : pieces) {
            const std::size_t taken = std::min(piece.size(), FreeBytes);
            Files[NameOf(handle)].append(piece.substr(0, taken));
            FreeBytes -= taken;
            written += taken;
            if (taken < piece.size())
                return ENOSPC;
        }
        return 0;
    }

    int Truncate(int handle, std::uint64_t size) override {
        Calls.push_back("truncate " + std::to_string(size));
        // What is cut off is free again, as on a disk.
        std::string& file = Files[NameOf(handle)];
        if (size < file.size() && FreeBytes != static_cast<std::size_t>(-1))
            FreeBytes += file.size() - static_cast<std::size_t>(size);
        file.resize(size);
        return 0;
    }

    int Close(int handle) override {
        Calls.push_back("close " + NameOf(handle));
        reading_.erase(handle);
        if (const int error = FailureOf("close " + NameOf(handle)); error != 0)
            return error;
        return CloseError;
    }

    // A file's inode is its place in the order of names first seen; a folder's and a device's
    // come after every file's.
    int Status(const std::string& name, TFileStatus& status) override {
        const auto kind = Folders.count(name) != 0 ? fkFolder : Devices.count(name) != 0 ? fkDevice : fkRegular;
        if (kind == fkRegular && Files.count(name) == 0)
            return ENOENT;
        status = {kind, 1, InodeOf(name), kind == fkRegular ? Files.at(name).size() : 0};
        return 0;
    }

    // Only the files it opened: the process's own streams are none of them.
    int StatusOf(int handle, TFileStatus& status) override {
        if (handle < 0 || static_cast<std::size_t>(handle) >= names_.size())
            return EBADF;
        return Status(NameOf(handle), status);
    }

    int CreateTemporary(const std::string& beside, std::string& name, int& handle) override {
        Calls.push_back("create " + beside);
        if (const int error = FailureOf("create " + beside); error != 0)
            return error;
        name = beside + ".tmp";
        names_.push_back(name);
        Files[name].clear();
        handle = static_cast<int>(names_.size()) - 1;
        return 0;
    }

    int Rename(const std::string& from, const std::string& to) override {
        Calls.push_back("rename " + to);
        if (const int error = FailureOf("rename " + to); error != 0)
            return error;
        if (Files.count(from) == 0)
            return ENOENT;
        Files[to] = std::move(Files[from]);
        Files.erase(from);
        return 0;
    }

    int Remove(const std::string& name) override {
        Calls.push_back("remove " + name);
        return Files.erase(name) != 0 ? 0 : ENOENT;
    }

    // A file read is read as it was when it opened.
    int OpenForReading(const std::string& name, int& handle) override {
        Calls.push_back("open for reading " + name);
        if (const int error = FailureOf("open for reading " + name); error != 0)
            return error;
        if (Folders.count(name) != 0)
            return EISDIR;
        const auto file = Files.find(name);
        if (file == Files.end())
            return ENOENT;
        names_.push_back(name);
        handle = static_cast<int>(names_.size()) - 1;
        reading_[handle] = {file->second, 0};
        return 0;
    }

    int Read(int handle, std::span<char> into, std::size_t& read) override {
        read = 0;
        if (const int error = FailureOf("read " + NameOf(handle)); error != 0)
            return error;
        auto& [bytes, at] = reading_.at(handle);
        read = std::min(into.size(), bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), read, into.begin());
        at += read;
        return 0;
    }

    int ReadBack(int handle, std::uint64_t offset, std::span<char> into, std::size_t& read) override {
        const std::string& file = Files[NameOf(handle)];
        read = offset < file.size() ? std::min<std::size_t>(into.size(), file.size() - offset) : 0;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, file.size())), read,
                    into.begin());
        return 0;
    }

    int RemoveOpen(int handle, const std::string& name) override {
        Calls.push_back("remove " + name);
        if (NameOf(handle) != name)
            return EEXIST;
        Files.erase(name);
        return 0;
    }

private:
    // A handle is the index of its name; a negative one turns into an index far past the end,
    // which at() refuses.
    const std::string& NameOf(int handle) const { return names_.at(static_cast<std::size_t>(handle)); }
    int FailureOf(const std::string& call) const {
        const auto failing = Failing.find(call);
        return failing == Failing.end() ? 0 : failing->second;
    }
    std::uint64_t InodeOf(const std::string& name) { return inodes_.emplace(name, inodes_.size() + 1).first->second; }
    std::vector<std::string> names_;
    std::map<std::string, std::uint64_t> inodes_;
    std::map<int, std::pair<std::string, std::size_t>> reading_; // the bytes of a file read, and how far
};
