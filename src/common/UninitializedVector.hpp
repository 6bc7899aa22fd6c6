// A vector whose resize leaves the new elements unwritten, for large arrays
// of plain values that are filled in pieces on several threads right after.
//
// Memory is zeroed by the system when it is first written; a vector's resize
// writes every new element once more, on one thread, before the pieces fill
// them. For the tens of megabytes of an elevation file's records and index
// that first write (a page fault every 4 KiB) was most of the time before the
// first station on some machines; left to the threads that fill the array, it
// is spread over them. Every element must be written before it is read.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvel {

// std::allocator, except that a new element constructed without a value is
// left as the memory holds it (the element types are implicit-lifetime
// types: plain numbers and aggregates of them).
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };

    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using UninitializedVector = std::vector<T, UninitializedAllocator<T>>;

}  // namespace korvel
