#include "Runtime/GfxDevice/vulkan/VertexDeclarationCacheVulkan.h"

#include "Runtime/Memory/MemoryManager.h"

VertexDeclarationVulkan::VertexDeclarationVulkan(const VertexChannelsInfo& layout) : channels(layout), channelMask(0)
{
    for (int i = 0; i < VertexChannelsInfo::kChannelCount; ++i)
    {
        if (layout.channels[i].dimension != 0)
            channelMask |= 1u << i;
    }
}

VertexDeclaration* VertexDeclarationCacheVulkan::CreateDeclaration(const VertexChannelsInfo& key)
{
    return new (kMemGfxDevice, 16, "", __LINE__) VertexDeclarationVulkan(key);
}

void VertexDeclarationCacheVulkan::DestroyDeclaration(VertexDeclaration* declaration)
{
    DeleteLabelled(declaration, kMemGfxDevice);
}
