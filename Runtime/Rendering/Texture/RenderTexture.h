#pragma once
// A texture the device renders into: a colour surface and, with depth bits,
// a depth surface, made on the calling thread's device when first needed.
// One render texture (or the back buffer) is the active target at a time.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Rendering/Texture/Texture.h"

struct SurfaceRecord;

enum RenderTextureReadWrite : int32_t
{
    // sRGB when the project renders in linear space.
    kRenderTextureReadWriteDefault = 0,
    kRenderTextureReadWriteLinear = 1,
    kRenderTextureReadWriteSRGB = 2,
};

class RenderTexture : public Texture
{
public:
    // Bit 2 of the flags: reads and writes convert between sRGB and linear.
    static constexpr uint32_t kFlagSRGB = 1u << 2;
    static constexpr TextureDimension kDimension2D = 2;

    RenderTexture(int32_t width, int32_t height, int32_t depthBits, RenderTextureFormat format, uint32_t flags);
    ~RenderTexture() override;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int GetGPUWidth() const override { return m_Width; }
    int GetGPUHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    // Its pixels live on the device only.
    bool ExtractImage(ImageReference*, int, bool) const override { return false; }
    void AwakeAfterLoad(int32_t) override {}

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetDepthBits() const { return m_DepthBits; }
    RenderTextureFormat GetFormat() const { return m_Format; }
    uint32_t GetFlags() const { return m_Flags; }
    bool GetSRGBReadWrite() const { return (m_Flags & kFlagSRGB) != 0; }

    // Makes the surfaces; false (and nothing kept) when the device refuses.
    bool Create();
    void Release();
    bool IsCreated() const { return m_ColorSurface != nullptr; }
    SurfaceRecord* GetColorSurface() const { return m_ColorSurface; }
    SurfaceRecord* GetDepthSurface() const { return m_DepthSurface; }

    // Binds the texture (creating it when needed), or with null the back
    // buffer, on the calling thread's device; a texture also sets the viewport
    // to its size. False when the texture cannot be made.
    static bool SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                          uint32_t flags);
    // Null for the back buffer.
    static RenderTexture* GetActive();

private:
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_DepthBits;
    RenderTextureFormat m_Format;
    uint32_t m_Flags;
    SurfaceRecord* m_ColorSurface = nullptr;
    SurfaceRecord* m_DepthSurface = nullptr;
};
