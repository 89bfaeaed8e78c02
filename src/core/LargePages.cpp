#include "LargePages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace largePages {

namespace {

constexpr std::size_t kPage = kSize;

std::size_t Rounded(std::size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

}  // namespace

void Advise(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kPage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void* Allocate(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kFrom) {
        // One large page more than asked for, so that the block can start on a large page.
        const std::size_t room = Rounded(bytes) + kPage;
        // Reserved as address space: only the pages written are taken (and counted).
        void* mapped = mmap(nullptr, room, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kPage - 1) & ~(kPage - 1);
        // What lies before and after the aligned block goes back at once.
        if (aligned > start) munmap(mapped, aligned - start);
        const std::uintptr_t end = start + room;
        const std::uintptr_t blockEnd = aligned + Rounded(bytes);
        if (end > blockEnd) munmap(reinterpret_cast<void*>(blockEnd), end - blockEnd);
        // Large pages from the second one on: a block reserved for more than it comes to hold
        // takes no 2 MB for its first few rows.
        Advise(reinterpret_cast<void*>(aligned + kPage), Rounded(bytes) - kPage);
        return reinterpret_cast<void*>(aligned);
    }
#endif
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
    throw std::bad_alloc();
}

void Release(void* block, std::size_t bytes) noexcept {
    if (!block) return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kFrom) {
        munmap(block, Rounded(bytes));
        return;
    }
#endif
    std::free(block);
}

}  // namespace largePages
