#pragma once
// A property sheet with several holders (a renderer, its render nodes, the
// jobs that read it): the last one to let go destroys it.

#include <atomic>
#include <cstdint>

#include "Runtime/Rendering/ShaderValueBlock.h"

struct SharedShaderValueBlock : ShaderValueBlock
{
    explicit SharedShaderValueBlock(MemoryLabel label) : ShaderValueBlock(label), memoryLabel(label) {}
    virtual ~SharedShaderValueBlock() = default;

    // Any thread.
    void AddReference() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Any thread; destroys the sheet and frees it under its label at zero.
    void Release();

    MemoryLabel memoryLabel;
    // Relaxed increments (a holder already keeps it alive); the decrement is
    // acq_rel so that the destroying thread sees every holder's writes.
    std::atomic<int32_t> referenceCount{1};
};

// One reference, held by the caller; 16-byte aligned under the label.
SharedShaderValueBlock* CreateSharedShaderValueBlock(MemoryLabel label);
