#include "Runtime/Rendering/Texture/TemporaryRenderTexturePool.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Rendering/Texture/RenderTexture.h"

namespace
{
// Made and destroyed by the engine's start and shutdown on the main thread.
TemporaryRenderTexturePool* g_TemporaryRenderTexturePool = nullptr;

uint32_t FlagsForReadWrite(int32_t readWrite, uint32_t flags)
{
    const bool srgb = readWrite == kRenderTextureReadWriteSRGB ||
                      (readWrite == kRenderTextureReadWriteDefault && GetActiveColorSpace() == 1);
    return srgb ? (flags | RenderTexture::kFlagSRGB) : (flags & ~RenderTexture::kFlagSRGB);
}

bool IsFormatSupported(RenderTextureFormat format)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (format < 0 || format >= kCapsRenderTextureFormatCount)
        return false;
    return caps == nullptr || caps->supportsRenderTextureFormat[format] != 0;
}

void GarbageCollectPool(int32_t frames)
{
    if (g_TemporaryRenderTexturePool != nullptr)
        g_TemporaryRenderTexturePool->GarbageCollect(frames);
}

void DestroyAllPooled()
{
    if (g_TemporaryRenderTexturePool != nullptr)
        g_TemporaryRenderTexturePool->DestroyAll();
}
} // namespace

TemporaryRenderTexturePool::~TemporaryRenderTexturePool()
{
    DestroyAll();
}

RenderTexture* TemporaryRenderTexturePool::GetTemporary2D(int32_t width, int32_t height, int32_t depthBits,
                                                          RenderTextureFormat format, int32_t readWrite,
                                                          int32_t antiAliasing, uint32_t flags)
{
    (void)antiAliasing;
    if (width <= 0 || height <= 0 || !IsFormatSupported(format))
        return nullptr;
    const uint32_t textureFlags = FlagsForReadWrite(readWrite, flags);
    for (Entry& entry : m_Entries)
    {
        RenderTexture& texture = *entry.texture;
        if (entry.inUse || texture.GetWidth() != width || texture.GetHeight() != height ||
            texture.GetDepthBits() != depthBits || texture.GetFormat() != format || texture.GetFlags() != textureFlags)
            continue;
        entry.inUse = true;
        entry.lastUsedFrame = m_Frame;
        return entry.texture;
    }
    RenderTexture* texture = new (kMemTexture, alignof(RenderTexture), __FILE__, __LINE__)
        RenderTexture(width, height, depthBits, format, textureFlags);
    if (!texture->Create())
    {
        DeleteLabelled(texture, kMemTexture);
        return nullptr;
    }
    m_Entries.push_back(Entry{texture, m_Frame, true});
    return texture;
}

void TemporaryRenderTexturePool::ReleaseTemporary(RenderTexture* texture)
{
    for (Entry& entry : m_Entries)
    {
        if (entry.texture == texture)
        {
            entry.inUse = false;
            entry.lastUsedFrame = m_Frame;
            return;
        }
    }
}

void TemporaryRenderTexturePool::GarbageCollect(int32_t frames)
{
    ++m_Frame;
    for (size_t i = m_Entries.size(); i-- > 0;)
    {
        if (!m_Entries[i].inUse && m_Frame - m_Entries[i].lastUsedFrame > frames)
            DestroyEntry(i);
    }
}

void TemporaryRenderTexturePool::DestroyAll()
{
    while (!m_Entries.empty())
        DestroyEntry(m_Entries.size() - 1);
}

void TemporaryRenderTexturePool::DestroyEntry(size_t index)
{
    RenderTexture* texture = m_Entries[index].texture;
    // The last entry takes the freed place; lending order does not matter.
    m_Entries[index] = m_Entries[m_Entries.size() - 1];
    m_Entries.pop_back();
    DeleteLabelled(texture, kMemTexture);
}

TemporaryRenderTexturePool* GetTemporaryRenderTexturePool()
{
    return g_TemporaryRenderTexturePool;
}

void CreateTemporaryRenderTexturePool()
{
    if (g_TemporaryRenderTexturePool == nullptr)
        g_TemporaryRenderTexturePool =
            new (kMemTexture, alignof(TemporaryRenderTexturePool), __FILE__, __LINE__) TemporaryRenderTexturePool();
}

void DestroyTemporaryRenderTexturePool()
{
    DeleteLabelled(g_TemporaryRenderTexturePool, kMemTexture);
    g_TemporaryRenderTexturePool = nullptr;
}

void InstallTemporaryRenderTexturePoolHooks()
{
    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    hooks.createTemporaryRenderTexturePool = &CreateTemporaryRenderTexturePool;
    hooks.destroyTemporaryRenderTexturePool = &DestroyTemporaryRenderTexturePool;
    hooks.destroyAllTemporaryRenderTextures = &DestroyAllPooled;
    hooks.garbageCollectTemporaryRenderTextures = &GarbageCollectPool;
}
