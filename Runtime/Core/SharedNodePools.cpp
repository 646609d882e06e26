#include "Runtime/Core/SharedNodePools.h"

#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/FixedBlockPool.h"
#include "Runtime/Memory/MemoryManager.h"

// Zero before any initialiser runs, whichever unit asks first.
constinit FixedBlockPool* g_NodePool88 = nullptr;
constinit FixedBlockPool* g_NodePool72 = nullptr;
constinit FixedBlockPool* g_NodePool64 = nullptr;

namespace
{
constinit bool g_NodePool88Guard = false;
constinit bool g_NodePool72Guard = false;
constinit bool g_NodePool64Guard = false;

template<int BlockSize> void CreateNodePool(void* userData)
{
    FixedBlockPool*& pool = *static_cast<FixedBlockPool**>(userData);
    if (pool != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(FixedBlockPool), 16, kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    pool = new (memory) FixedBlockPool(kMemPoolAlloc, "mempoolalloc", BlockSize, kSharedNodePoolChunkSize, 16);
    RegisterFixedBlockPool(pool);
}

void DestroyNodePool(void* userData)
{
    FixedBlockPool*& pool = *static_cast<FixedBlockPool**>(userData);
    if (pool == nullptr)
        return;
    pool->FreeAllChunks();
    pool->~FixedBlockPool();
    FreeMemory(pool, kMemPoolAlloc);
    pool = nullptr;
}
} // namespace

void RequireRenderTextureNodePools()
{
    RegisterGuardedRuntimeInitializeAndCleanup(g_NodePool88Guard, g_NodePool88, &CreateNodePool<88>, &DestroyNodePool,
                                               1);
    RegisterGuardedRuntimeInitializeAndCleanup(g_NodePool72Guard, g_NodePool72, &CreateNodePool<72>, &DestroyNodePool,
                                               1);
}

void RequireTreeImposterNodePool()
{
    RegisterGuardedRuntimeInitializeAndCleanup(g_NodePool64Guard, g_NodePool64, &CreateNodePool<64>, &DestroyNodePool,
                                               1);
}
