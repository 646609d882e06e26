#pragma once
// The sorted set of property-name handles that a shader's programs read.
// Programs of one shader may be reflected on different threads at once, so
// inserts take a spin lock word.

#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

struct ShaderPropertyNameSet
{
    ShaderPropertyNameSet() : handles(kMemShader) {}

    // Keeps the set sorted; a handle already there is not added again.
    void Insert(int32_t handle);
    bool Contains(int32_t handle) const;

    // 0 free; a writer holds 0xFFFFFFF1.
    std::atomic<uint64_t> lock{0};
    dynamic_array<int32_t> handles;
};
