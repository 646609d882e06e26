#pragma once
// The Vulkan device's vertex declarations: the layout and the mask of the
// channels it holds. The device merges the cache in its frame bookkeeping and
// clears it when it goes.

#include <cstdint>

#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class VertexDeclarationVulkan final : public VertexDeclaration
{
public:
    explicit VertexDeclarationVulkan(const VertexChannelsInfo& layout);
    VertexChannelsInfo channels;
    // Bit i: channel i has a dimension.
    uint32_t channelMask;
};

class VertexDeclarationCacheVulkan final : public VertexDeclarationCache
{
protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsInfo& key) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
};
