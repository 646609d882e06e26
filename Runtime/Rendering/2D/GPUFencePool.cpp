#include "Runtime/Rendering/2D/GPUFencePool.h"

#include "Runtime/Memory/MemoryManager.h"

namespace
{
struct GPUFencePool
{
    // Fences queued on the device and not yet passed.
    int pendingCount = 0;
};

// Created and destroyed with the device, on the main thread.
GPUFencePool* gPool = nullptr;
} // namespace

void CreateGPUFencePool()
{
    if (gPool == nullptr)
        gPool = new (kMemGfxDevice, 16, "", __LINE__) GPUFencePool();
}

void DestroyGPUFencePool()
{
    DeleteLabelled(gPool, kMemGfxDevice);
    gPool = nullptr;
}

bool IsGPUFencePoolCreated()
{
    return gPool != nullptr;
}

void ProcessGPUFencePool()
{
    if (gPool == nullptr || gPool->pendingCount == 0)
        return;
}
