#pragma once

// The memory that a run lays its records out in before they are written. Large blocks are
// mapped on their own, aligned to huge pages and marked for them where the system offers them
// (Linux's transparent huge pages): the first touch of a fresh 4 KiB page costs a page fault,
// and in a virtual machine a fault costs 10 to 15 microseconds, so the 256 faults of a 1 MiB
// item cost 3 to 4 milliseconds, where one fault of a huge page takes a tenth of a millisecond. A block starts zeroed;
// it is freed with the object.

#include <cstddef>
#include <span>

class TWorkMemory {
public:
    explicit TWorkMemory(std::size_t bytes);
    ~TWorkMemory();
    TWorkMemory(const TWorkMemory&) = delete;
    TWorkMemory& operator=(const TWorkMemory&) = delete;

    std::span<char> Bytes() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0; // the bytes mapped from data_ on, or 0 for memory from new
};
