#include "Runtime/Mono/ManagedArrays.h"

#include <atomic>

#include "Runtime/Mono/ManagedArrayLength.h"

namespace
{
// Installed during start-up before any script runs; relaxed loads suffice.
std::atomic<ManagedArrayCreator> g_ArrayCreator{nullptr};
} // namespace

void SetManagedArrayCreator(ManagedArrayCreator creator)
{
    g_ArrayCreator.store(creator, std::memory_order_relaxed);
}

ManagedArrayRef NewManagedArray(ScriptingClass* elementClass, int elementSize, int length)
{
    if (length < 0 || elementSize < 0)
        return nullptr;
    ManagedArrayCreator creator = g_ArrayCreator.load(std::memory_order_relaxed);
    return creator != nullptr ? creator(elementClass, elementSize, length) : nullptr;
}

int GetManagedArrayLength(ManagedArrayRef array)
{
    return array != nullptr ? int(GetManagedArrayLengthUnchecked(array)) : 0;
}

void* ManagedArrayElementAddress(ManagedArrayRef array, int index, int elementSize)
{
    return reinterpret_cast<char*>(array) + sizeof(ScriptingArray) + ptrdiff_t(elementSize) * index;
}
