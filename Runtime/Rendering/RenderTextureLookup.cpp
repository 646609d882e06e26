#include "Runtime/Rendering/RenderTextureLookup.h"

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// The entries arrive with render textures; only the table's lifetime exists so far.
struct RenderTextureLookup
{
    int entryCount = 0;
};

// Made and freed on the main thread with the graphics device.
RenderTextureLookup* gLookup = nullptr;
} // namespace

void CreateRenderTextureLookup()
{
    if (gLookup == nullptr)
        gLookup = new (kMemRenderer, 16, "", __LINE__) RenderTextureLookup();
}

void DestroyRenderTextureLookup()
{
    DeleteLabelled(gLookup, kMemRenderer);
    gLookup = nullptr;
}

bool IsRenderTextureLookupCreated()
{
    return gLookup != nullptr;
}
