#pragma once
// The OpenGL device's vertex declarations: each keeps its layout, which the
// device binds attribute by attribute. The device clears the cache when it
// goes and never merges otherwise.

#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class VertexDeclarationGLES final : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& layout) : channels(layout) {}
    VertexChannelsInfo channels;
};

class VertexDeclarationCacheGLES final : public VertexDeclarationCache
{
protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsInfo& key) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
};
