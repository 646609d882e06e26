#include "Runtime/Rendering/ShaderPropertyNameSet.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint64_t kWriterHolds = 0xFFFFFFF1u;

size_t LowerBound(const dynamic_array<int32_t>& handles, int32_t handle)
{
    return static_cast<size_t>(std::lower_bound(handles.begin(), handles.end(), handle) - handles.begin());
}
} // namespace

void ShaderPropertyNameSet::Insert(int32_t handle)
{
    // Acquire: the writer sees the array as the previous writer left it.
    uint64_t expected = 0;
    while (!lock.compare_exchange_weak(expected, kWriterHolds, std::memory_order_acquire, std::memory_order_relaxed))
    {
        expected = 0;
        __builtin_ia32_pause();
    }
    const size_t slot = LowerBound(handles, handle);
    if ((slot == handles.size() || handles[slot] != handle) && handles.push_back(handle))
    {
        int32_t* data = handles.data();
        std::memmove(data + slot + 1, data + slot, (handles.size() - 1 - slot) * sizeof(int32_t));
        data[slot] = handle;
    }
    // Release: the next writer, and readers after the building, see the insert.
    lock.store(0, std::memory_order_release);
}

bool ShaderPropertyNameSet::Contains(int32_t handle) const
{
    const size_t slot = LowerBound(handles, handle);
    return slot < handles.size() && handles[slot] == handle;
}
