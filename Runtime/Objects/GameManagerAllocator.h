#pragma once
// The standard-container allocator of the managers' tables: every node is
// taken from the memory manager under the label the table names.
#include <cstddef>

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Memory/MemoryManager.h"

template<typename T, MemoryLabel Label> struct GameManagerAllocator
{
    using value_type = T;
    template<typename U> struct rebind
    {
        using other = GameManagerAllocator<U, Label>;
    };

    GameManagerAllocator() = default;
    template<typename U> GameManagerAllocator(const GameManagerAllocator<U, Label>&) {}

    // Out of memory is reported by the memory manager and does not return.
    T* allocate(size_t n)
    {
        return static_cast<T*>(AllocateMemory(n * sizeof(T), alignof(T), Label, kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) { FreeMemory(p, Label); }

    template<typename U> bool operator==(const GameManagerAllocator<U, Label>&) const { return true; }
};
