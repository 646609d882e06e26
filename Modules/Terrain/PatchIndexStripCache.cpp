#include "Modules/Terrain/PatchIndexStripCache.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
PatchIndexStrip* g_PatchIndexStrips[kPatchEdgeMaskCount] = {};

const RegisterRuntimeInitializeAndCleanup s_PatchIndexStripRegistration(&CreatePatchIndexStripCache,
                                                                        &DestroyPatchIndexStripCache, 0);
} // namespace

PatchIndexStrip* GetPatchIndexStripEntry(uint32_t edgeMask)
{
    return g_PatchIndexStrips[edgeMask & (kPatchEdgeMaskCount - 1)];
}

void CreatePatchIndexStripCache(void*)
{
    for (PatchIndexStrip*& entry : g_PatchIndexStrips)
    {
        if (entry == nullptr)
            entry = new (kMemDefault, 16, __FILE__, __LINE__) PatchIndexStrip{0, nullptr};
    }
}

void DestroyPatchIndexStripCache(void*)
{
    for (PatchIndexStrip*& entry : g_PatchIndexStrips)
    {
        if (entry == nullptr)
            continue;
        if (entry->indices != nullptr)
            FreeMemory(entry->indices, kMemVertexData);
        FreeMemory(entry, kMemDefault);
        entry = nullptr;
    }
}
