#include <cstdint>
#include <sys/mman.h>

#include "engine/output/work_memory.h"

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Smaller blocks come from the heap: a huge page for them would cost more memory than faults.
constexpr std::size_t kMappedFrom = std::size_t{128} << 10;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

} // namespace

TWorkMemory::TWorkMemory(std::size_t bytes) : size_(bytes) {
    if (bytes >= kMappedFrom) {
        // One huge page more than the block, so that an aligned start lies within; the excess
        // at both ends goes back at once.
        const std::size_t size = RoundUp(bytes, kHugePage);
        void* const start =
            ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (start != MAP_FAILED) {
            const auto base = reinterpret_cast<std::uintptr_t>(start);
            const std::uintptr_t aligned = RoundUp(base, kHugePage);
            if (aligned > base)
                ::munmap(start, aligned - base);
            if (const std::size_t after = kHugePage - (aligned - base); after > 0)
                ::munmap(reinterpret_cast<char*>(aligned + size), after);
            data_ = reinterpret_cast<char*>(aligned);
            mapped_ = size;
#ifdef MADV_HUGEPAGE
            // Only advice: where huge pages are off, the block has ordinary pages.
            ::madvise(data_, mapped_, MADV_HUGEPAGE);
#endif
            return;
        }
    }
    data_ = new char[bytes]();
}

TWorkMemory::~TWorkMemory() {
    if (mapped_ != 0)
        ::munmap(data_, mapped_);
    else
        delete[] data_;
}
