// Memory for a million-row index: taken from the system in large pages where it can be.
// Fresh small pages cost a fault each on first touch, several microseconds apiece on a
// virtual machine; a large page costs one fault for 2 MB. Small requests go to the heap.
#pragma once

#include <cstddef>
#include <new>

namespace largePages {

constexpr std::size_t kSize = std::size_t{2} << 20;  // a large page
constexpr std::size_t kFrom = std::size_t{4} << 20;  // smaller blocks come from the heap

// Asks for large pages in the whole large pages that lie within the bytes from data on.
// Advice only: where it is refused the pages are ordinary ones.
void Advise(void* data, std::size_t bytes);

void* Allocate(std::size_t bytes);
void Release(void* block, std::size_t bytes) noexcept;

template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(Allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { Release(block, count * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const Allocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace largePages
