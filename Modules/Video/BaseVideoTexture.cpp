#include "Modules/Video/BaseVideoTexture.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/Image/Image.h"

namespace
{
constexpr TextureDimension kTextureDimension2D = 2;
constexpr int kInitialVideoSize = 16;
// Little-endian RGBA32 with alpha 255.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Constant-initialised, so textures made by static initialisers may join.
BaseVideoTexture* s_FirstVideoTexture = nullptr;

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// The integer parts of the BT.601 conversion, in 1/1024 units.
struct YUVTables
{
    int32_t redFromV[256];
    int32_t greenFromU[256];
    int32_t greenFromV[256];
    int32_t blueFromU[256];

    YUVTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            const int c = i - 128;
            redFromV[i] = 1436 * c;
            greenFromU[i] = -352 * c;
            greenFromV[i] = -731 * c;
            blueFromU[i] = 1815 * c;
        }
    }
};

const YUVTables& GetYUVTables()
{
    static const YUVTables tables;
    return tables;
}

uint32_t Clamp255(int32_t value)
{
    return value < 0 ? 0u : value > 255 ? 255u : static_cast<uint32_t>(value);
}

uint32_t PixelFromYUV(const YUVTables& t, int y, int u, int v)
{
    const int32_t base = y * 1024 + 512;
    const uint32_t r = Clamp255((base + t.redFromV[v]) >> 10);
    const uint32_t g = Clamp255((base + t.greenFromU[u] + t.greenFromV[v]) >> 10);
    const uint32_t b = Clamp255((base + t.blueFromU[u]) >> 10);
    return r | (g << 8) | (b << 16) | kOpaqueBlack;
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode)
    : Texture(label, mode), m_VideoWidth(kInitialVideoSize), m_VideoHeight(kInitialVideoSize), m_UVScaleX(1.0f),
      m_UVScaleY(1.0f), m_ImageBuffer(nullptr), m_IsPlaying(false), m_UpdatedThisFrame(false),
      m_PreviousVideoTexture(nullptr), m_NextVideoTexture(s_FirstVideoTexture)
{
    if (s_FirstVideoTexture != nullptr)
        s_FirstVideoTexture->m_PreviousVideoTexture = this;
    s_FirstVideoTexture = this;
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    if (GetTextureID() != 0)
    {
        if (GfxDevice* device = GetGfxDeviceForThread())
            device->DeleteTexture(GetTextureID());
    }
    if (m_PreviousVideoTexture != nullptr)
        m_PreviousVideoTexture->m_NextVideoTexture = m_NextVideoTexture;
    else
        s_FirstVideoTexture = m_NextVideoTexture;
    if (m_NextVideoTexture != nullptr)
        m_NextVideoTexture->m_PreviousVideoTexture = m_PreviousVideoTexture;
}

bool BaseVideoTexture::InitVideoMemory(int width, int height)
{
    int32_t pixelCount = 0;
    int32_t byteCount = 0;
    if (width <= 0 || height <= 0 || __builtin_mul_overflow(width, height, &pixelCount) ||
        __builtin_mul_overflow(pixelCount, 4, &byteCount))
    {
        LogMessage("integer overflow in multiplication", 0, "", __LINE__, kLogModeError, GetInstanceID(), 0, 0);
        return false;
    }
    const GraphicsCaps* caps = GetGraphicsCaps();
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && caps != nullptr && caps->npotSupport == 0)
        LogMessage("Warning! Video texture requires non-power-of-two-textures support in hardware.", 0, "", __LINE__,
                   kLogModeScriptWarning, GetInstanceID(), 0, 0);

    ReleaseVideoMemory();
    uint32_t* buffer = static_cast<uint32_t*>(
        AllocateMemory(static_cast<size_t>(byteCount), 16, kMemVideo, kAllocateMayFail, __FILE__, __LINE__));
    if (buffer == nullptr)
        return false;
    for (int32_t i = 0; i < pixelCount; ++i)
        buffer[i] = kOpaqueBlack;
    m_ImageBuffer = buffer;
    m_VideoWidth = width;
    m_VideoHeight = height;
    m_UVScaleX = 1.0f / static_cast<float>(width);
    m_UVScaleY = 1.0f / static_cast<float>(height);

    if (GfxDevice* device = GetGfxDeviceForThread())
    {
        if (GetTextureID() == 0)
            SetTextureID(device->CreateTextureID());
        device->UploadTexture2D(GetTextureID(), kTextureDimension2D, reinterpret_cast<const uint8_t*>(buffer),
                                byteCount, width, height, kTexFormatRGBA32, 1, 0, 0);
    }
    return true;
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_ImageBuffer == nullptr)
        return;
    FreeMemory(m_ImageBuffer, kMemVideo);
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer == nullptr)
        return;
    if (GfxDevice* device = GetGfxDeviceForThread(); device != nullptr && GetTextureID() != 0)
        device->UploadTextureSubData2D(GetTextureID(), reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                       m_VideoWidth * m_VideoHeight * 4, 0, 0, 0, m_VideoWidth, m_VideoHeight,
                                       kTexFormatRGBA32);
    m_UpdatedThisFrame = true;
}

void BaseVideoTexture::ConvertYUYVFrame(const uint8_t* frame, size_t sourceRowBytes)
{
    if (m_ImageBuffer == nullptr || frame == nullptr)
        return;
    const YUVTables& tables = GetYUVTables();
    const int width = m_VideoWidth;
    if (sourceRowBytes < static_cast<size_t>(width) * 2)
        sourceRowBytes = static_cast<size_t>(width) * 2;
    for (int row = 0; row < m_VideoHeight; ++row)
    {
        const uint8_t* source = frame + sourceRowBytes * static_cast<size_t>(row);
        uint32_t* target = m_ImageBuffer + static_cast<size_t>(width) * static_cast<size_t>(m_VideoHeight - 1 - row);
        int x = 0;
        for (; x + 1 < width; x += 2, source += 4)
        {
            target[x] = PixelFromYUV(tables, source[0], source[1], source[3]);
            target[x + 1] = PixelFromYUV(tables, source[2], source[1], source[3]);
        }
        // An odd last column has only its luma within the row.
        if (x < width)
            target[x] = PixelFromYUV(tables, source[0], 128, 128);
    }
}

bool BaseVideoTexture::ExtractImage(ImageReference* image, int filterMode, bool) const
{
    if (m_ImageBuffer == nullptr || image == nullptr)
        return false;
    ImageReference source(m_VideoWidth, m_VideoHeight, m_VideoWidth * 4, kTexFormatRGBA32,
                          reinterpret_cast<uint8_t*>(m_ImageBuffer));
    return ImageReference::BlitImageFiltered(source, *image, filterMode);
}

void UpdateVideoTextures()
{
    for (BaseVideoTexture* texture = s_FirstVideoTexture; texture != nullptr; texture = texture->m_NextVideoTexture)
    {
        texture->m_UpdatedThisFrame = false;
        if (texture->m_IsPlaying)
            texture->Update();
    }
}
