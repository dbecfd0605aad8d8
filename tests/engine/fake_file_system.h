#pragma once

// An in-memory file system for output file tests: it keeps what each file received, logs the
// calls, and fails the way a test asks (a refused open, a disk that fills, a failing release).

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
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
        return CloseError;
    }

    int ReadBack(int handle, std::uint64_t offset, std::span<char> into, std::size_t& read) override {
        const std::string& file = Files[NameOf(handle)];
        read = offset < file.size() ? std::min<std::size_t>(into.size(), file.size() - offset) : 0;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, file.size())), read,
                    into.begin());
        return 0;
    }

    int Remove(int handle, const std::string& name) override {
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
    std::vector<std::string> names_;
};
