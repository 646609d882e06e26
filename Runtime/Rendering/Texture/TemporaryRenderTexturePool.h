#pragma once
// Render textures lent for a while: a request reuses a returned texture of
// the same description, or makes one; returned textures no one asked for
// again within some frames are destroyed. Main thread only.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;

class TemporaryRenderTexturePool
{
public:
    TemporaryRenderTexturePool() = default;
    ~TemporaryRenderTexturePool();
    TemporaryRenderTexturePool(const TemporaryRenderTexturePool&) = delete;
    TemporaryRenderTexturePool& operator=(const TemporaryRenderTexturePool&) = delete;

    // Null when the size is not positive, the capabilities do not support the
    // format, or the device cannot make the texture.
    RenderTexture* GetTemporary2D(int32_t width, int32_t height, int32_t depthBits, RenderTextureFormat format,
                                  int32_t readWrite, int32_t antiAliasing = 1, uint32_t flags = 0);
    // A texture the pool did not lend is ignored.
    void ReleaseTemporary(RenderTexture* texture);
    // Advances the pool's frame and destroys the returned textures unused for
    // more than the given number of frames.
    void GarbageCollect(int32_t frames);
    void DestroyAll();
    size_t GetTextureCount() const { return m_Entries.size(); }

private:
    struct Entry
    {
        RenderTexture* texture;
        int32_t lastUsedFrame;
        bool inUse;
    };
    void DestroyEntry(size_t index);

    dynamic_array<Entry> m_Entries{kMemTexture};
    int32_t m_Frame = 0;
};

// Null outside the engine's lifetime.
TemporaryRenderTexturePool* GetTemporaryRenderTexturePool();
void CreateTemporaryRenderTexturePool();
void DestroyTemporaryRenderTexturePool();
// Puts the pool's creation, destruction and collection in the engine's life-cycle hooks.
void InstallTemporaryRenderTexturePoolHooks();
