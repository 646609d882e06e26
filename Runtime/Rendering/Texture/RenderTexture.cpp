#include "Runtime/Rendering/Texture/RenderTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Math/Rect.h"

namespace
{
// The active target is the main thread's rendering state.
RenderTexture* g_ActiveRenderTexture = nullptr;

DepthBufferFormat DepthFormatOfBits(int32_t bits)
{
    if (bits <= 0)
        return 0;
    return bits <= 16 ? 1 : 2;
}
} // namespace

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depthBits, RenderTextureFormat format,
                             uint32_t flags)
    : Texture(kMemTexture, kObjectCreateNormal), m_Width(width), m_Height(height), m_DepthBits(depthBits),
      m_Format(format), m_Flags(flags)
{
}

RenderTexture::~RenderTexture()
{
    if (g_ActiveRenderTexture == this)
        g_ActiveRenderTexture = nullptr;
    Release();
}

bool RenderTexture::Create()
{
    if (IsCreated())
        return true;
    GfxDevice* device = GetGfxDeviceForThread();
    if (device == nullptr || m_Width <= 0 || m_Height <= 0)
        return false;
    if (GetTextureID() == 0)
        SetTextureID(device->CreateTextureID());
    m_ColorSurface =
        device->CreateRenderColorSurface(GetTextureID(), m_Width, m_Height, 1, 1, kDimension2D, m_Format, m_Flags);
    if (m_ColorSurface == nullptr)
        return false;
    m_DepthSurface = device->CreateRenderDepthSurface(TextureID(), m_Width, m_Height, 1, 1, kDimension2D,
                                                      DepthFormatOfBits(m_DepthBits), m_Flags);
    if (m_DepthSurface == nullptr)
    {
        device->DestroyRenderSurface(m_ColorSurface);
        m_ColorSurface = nullptr;
        return false;
    }
    return true;
}

void RenderTexture::Release()
{
    if (!IsCreated())
        return;
    if (GfxDevice* device = GetGfxDeviceForThread())
    {
        device->DestroyRenderSurface(m_ColorSurface);
        device->DestroyRenderSurface(m_DepthSurface);
    }
    m_ColorSurface = nullptr;
    m_DepthSurface = nullptr;
}

bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                              uint32_t flags)
{
    GfxDevice* device = GetGfxDeviceForThread();
    if (device == nullptr)
        return false;
    if (texture != nullptr && !texture->Create())
        return false;
    RenderTargetSetup setup;
    setup.color[0] = texture != nullptr ? texture->m_ColorSurface : device->GetBackBufferColorSurface();
    setup.depth = texture != nullptr ? texture->m_DepthSurface : device->GetBackBufferDepthSurface();
    setup.colorCount = 1;
    setup.mipLevel = mipLevel;
    setup.cubeFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    device->SetRenderTargets(setup);
    if (texture != nullptr)
        device->SetViewport(RectInt(0, 0, texture->m_Width, texture->m_Height));
    g_ActiveRenderTexture = texture;
    return true;
}

RenderTexture* RenderTexture::GetActive()
{
    return g_ActiveRenderTexture;
}
