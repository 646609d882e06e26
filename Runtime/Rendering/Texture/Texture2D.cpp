#include "Runtime/Rendering/Texture/Texture2D.h"

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/Image/Image.h"

#include <cstring>

namespace
{
int MipDimension(int size, int level)
{
    int v = size >> level;
    return v < 1 ? 1 : v;
}

int FullMipChainCount(int width, int height)
{
    int size = width > height ? width : height;
    int count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}

size_t MipOffset(const TextureImageData& data, int level)
{
    size_t offset = 0;
    for (int i = 0; i < level; ++i)
        offset += CalculateImageSize(MipDimension(data.width, i), MipDimension(data.height, i), data.format);
    return offset;
}

TextureImageData* AllocateImageData(int width, int height, int format, int mipCount, int imageCount)
{
    TextureImageData* data = static_cast<TextureImageData*>(AllocateMemory(
        sizeof(TextureImageData), alignof(TextureImageData), kMemTexture, kAllocateMayFail, __FILE__, __LINE__));
    if (data == nullptr)
        return nullptr;
    data->refCount = 1;
    data->format = format;
    data->width = width;
    data->height = height;
    data->mipCount = mipCount;
    data->imageCount = imageCount;
    data->imageSize = MipOffset(*data, mipCount);
    data->dataSize = data->imageSize * static_cast<size_t>(imageCount);
    data->data =
        static_cast<uint8_t*>(AllocateMemory(data->dataSize, 16, kMemTexture, kAllocateMayFail, __FILE__, __LINE__));
    if (data->data == nullptr)
    {
        FreeMemory(data, kMemTexture);
        return nullptr;
    }
    std::memset(data->data, 0, data->dataSize);
    return data;
}
} // namespace

Texture2D::Texture2D(const char* name)
    : Texture(kMemTexture, kObjectCreateNormal), m_ImageData(nullptr), m_Width(0), m_Height(0), m_Format(-1),
      m_MipMap(false), m_IsReadable(true), m_ReadAllowed(true), m_UploadCount(0)
{
    SetName(name);
}

Texture2D::~Texture2D()
{
    ReleaseImageData();
}

void Texture2D::ReleaseImageData()
{
    if (m_ImageData == nullptr)
        return;
    if (--m_ImageData->refCount == 0)
    {
        FreeMemory(m_ImageData->data, kMemTexture);
        FreeMemory(m_ImageData, kMemTexture);
    }
    m_ImageData = nullptr;
}

void Texture2D::SetReadable(bool readable)
{
    m_IsReadable = readable;
    m_ReadAllowed = readable;
}

bool Texture2D::InitTexture(int width, int height, int format, uint32_t options, int imageCount, intptr_t, uint32_t)
{
    if (width <= 0 || height <= 0 || imageCount <= 0)
        return false;
    if (GetBytesPerPixel(format) == 0 && GetBytesPerBlock(format) == 0)
        return false;
    const bool mipMaps = (options & kInitMipMaps) != 0;
    TextureImageData* data =
        AllocateImageData(width, height, format, mipMaps ? FullMipChainCount(width, height) : 1, imageCount);
    if (data == nullptr)
        return false;
    ReleaseImageData();
    m_ImageData = data;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_MipMap = mipMaps;
    return true;
}

int Texture2D::GetMipmapCount() const
{
    return m_MipMap ? FullMipChainCount(m_Width, m_Height) : 1;
}

void Texture2D::UnshareTextureData()
{
    if (m_ImageData == nullptr || m_ImageData->refCount == 1)
        return;
    const TextureImageData& shared = *m_ImageData;
    TextureImageData* own =
        AllocateImageData(shared.width, shared.height, shared.format, shared.mipCount, shared.imageCount);
    if (own == nullptr)
        return;
    std::memcpy(own->data, shared.data, shared.dataSize);
    ReleaseImageData();
    m_ImageData = own;
}

void Texture2D::SharePixelDataWith(const Texture2D& other)
{
    if (other.m_ImageData == m_ImageData)
        return;
    ReleaseImageData();
    m_ImageData = other.m_ImageData;
    if (m_ImageData != nullptr)
        ++m_ImageData->refCount;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Format = other.m_Format;
    m_MipMap = other.m_MipMap;
}

uint8_t* Texture2D::GetWritablePixels()
{
    if (m_ImageData == nullptr)
        return nullptr;
    UnshareTextureData();
    return m_ImageData->refCount == 1 ? m_ImageData->data : nullptr;
}

bool Texture2D::GetWriteImageReference(int imageIndex, int mipLevel, ImageReference* image)
{
    if (m_ImageData == nullptr || imageIndex < 0 || imageIndex >= m_ImageData->imageCount || mipLevel < 0 ||
        mipLevel >= m_ImageData->mipCount)
        return false;
    uint8_t* pixels = GetWritablePixels();
    if (pixels == nullptr)
        return false;
    const TextureImageData& data = *m_ImageData;
    const int w = MipDimension(data.width, mipLevel);
    const int h = MipDimension(data.height, mipLevel);
    *image = ImageReference(w, h, GetRowBytesFromWidthAndFormat(w, data.format), data.format,
                            pixels + data.imageSize * imageIndex + MipOffset(data, mipLevel));
    return true;
}

void Texture2D::RebuildMipMaps()
{
    if (m_ImageData == nullptr || IsCompressedTextureFormat(m_ImageData->format) || m_ImageData->mipCount <= 1)
        return;
    for (int level = 1; level < m_ImageData->mipCount; ++level)
    {
        ImageReference source, destination;
        if (!GetWriteImageReference(0, level - 1, &source) || !GetWriteImageReference(0, level, &destination))
            return;
        ImageReference::BlitImageFiltered(source, destination, 2);
    }
}

bool Texture2D::ExtractImage(ImageReference* image, int filterMode, bool matchMipLevel) const
{
    if (m_ImageData == nullptr || image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return false;
    const TextureImageData& data = *m_ImageData;
    int level = 0;
    if (matchMipLevel)
    {
        // max(0, log2 of the width ratio, log2 of the height ratio), within the chain.
        const int ratios[2] = {data.width / image->GetWidth(), data.height / image->GetHeight()};
        for (int ratio : ratios)
        {
            int log2 = 0;
            while ((ratio >>= 1) != 0)
                ++log2;
            level = log2 > level ? log2 : level;
        }
        if (level > data.mipCount - 1)
            level = data.mipCount - 1;
    }
    const int w = MipDimension(data.width, level);
    const int h = MipDimension(data.height, level);
    ImageReference source(w, h, GetRowBytesFromWidthAndFormat(w, data.format), data.format,
                          data.data + MipOffset(data, level));
    return ImageReference::BlitImageFiltered(source, *image, filterMode);
}

void Texture2D::AwakeAfterLoad(int mode)
{
    // The null device keeps nothing on a GPU; it only counts the uploads.
    if (mode == 0)
        ++m_UploadCount;
}

void Texture2D::ApplyModifiedData(bool noLongerReadable)
{
    const int format = m_ImageData != nullptr ? m_ImageData->format : m_Format;
    if (!IsCompressedTextureFormat(format))
        RebuildMipMaps();
    if (noLongerReadable)
    {
        m_IsReadable = false;
        m_ReadAllowed = false;
    }
    AwakeAfterLoad(0);
}
