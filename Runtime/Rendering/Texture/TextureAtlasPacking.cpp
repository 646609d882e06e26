#include "Runtime/Rendering/Texture/Texture2D.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Math/Packing/RectanglePacker.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Rendering/Image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kMaxShrinkPasses = 100;

enum AtlasCompression
{
    kAtlasUncompressed = 0,
    kAtlasDXT1 = 1,
    kAtlasDXT5 = 2,
};

int NextPowerOfTwoAtLeast(uint64_t v)
{
    uint64_t p = 1;
    while (p < v && p < (uint64_t(1) << 30))
        p <<= 1;
    return static_cast<int>(p);
}

int TextureFormatOf(const Texture2D& texture)
{
    if (const TextureImageData* data = texture.GetImageData())
        return data->format;
    return texture.GetStoredFormat() == -1 ? kTexFormatARGB32 : texture.GetStoredFormat();
}

struct PackedTexture
{
    int width;
    int height;
    PackNode* leaf;
};

void LogAtlasError(const char* message)
{
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

// Sort keys of the three packing orders, all descending.
bool PackOrderLess(int order, const PackedTexture& a, const PackedTexture& b)
{
    switch (order)
    {
    case 0:
        return static_cast<int64_t>(a.width) * a.height > static_cast<int64_t>(b.width) * b.height;
    case 1:
        return a.width != b.width ? a.width > b.width : a.height > b.height;
    default:
        return a.height != b.height ? a.height > b.height : a.width > b.width;
    }
}

void CopyUncompressed(Texture2D& atlas, Texture2D* const* textures, const dynamic_array<PackedTexture>& packed,
                      const dynamic_array<int>& order)
{
    Image scratch;
    for (int index : order)
    {
        Texture2D& texture = *textures[index];
        const PackedTexture& item = packed[index];
        const int x = static_cast<int>(item.leaf->x);
        const int y = static_cast<int>(item.leaf->y);
        const int textureMips = texture.HasMipMap() ? texture.GetMipmapCount() : 1;
        const int mips = std::min(atlas.GetMipmapCount(), textureMips);
        for (int mip = 0; mip < mips; ++mip)
        {
            ImageReference atlasMip;
            if (!atlas.GetWriteImageReference(0, mip, &atlasMip))
                return;
            ImageReference target = atlasMip.ClipImage(x >> mip, y >> mip, item.width >> mip, item.height >> mip);
            if (target.GetImageData() == nullptr)
                continue;

            ImageReference source;
            bool haveSource = false;
            if (texture.HasReadablePixelData())
            {
                // Writing through the view makes the pixels the texture's own
                // first. Block pixels are decoded by the filtered copy.
                haveSource = texture.GetWriteImageReference(0, mip, &source);
            }
            if (!haveSource)
            {
                const int w = std::max(1, item.width >> mip);
                const int h = std::max(1, item.height >> mip);
                if (!scratch.Reformat(w, h, kTexFormatRGBA32))
                    return;
                haveSource = texture.ExtractImage(&scratch, 2, true);
                source = scratch;
            }
            if (!haveSource)
                continue;
            const bool sameSize = source.GetWidth() == target.GetWidth() && source.GetHeight() == target.GetHeight();
            ImageReference::BlitImageFiltered(source, target, sameSize ? 0 : 2);
        }
    }
}

void CopyBlocks(Texture2D& atlas, int atlasFormat, Texture2D* const* textures,
                const dynamic_array<PackedTexture>& packed, const dynamic_array<int>& order, int atlasWidth,
                int atlasHeight)
{
    uint8_t* atlasPixels = atlas.GetWritablePixels();
    if (atlasPixels == nullptr)
        return;
    const int blockBytes = GetBytesPerBlock(atlasFormat);
    for (int index : order)
    {
        Texture2D& texture = *textures[index];
        const PackedTexture& item = packed[index];
        if (!texture.HasReadablePixelData())
        {
            char message[512];
            std::snprintf(
                message, sizeof(message),
                "Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the "
                "texture importer advanced settings\n",
                texture.GetName());
            LogAtlasError(message);
            continue;
        }
        const TextureImageData& data = *texture.GetImageData();
        const int textureFormat = data.format;
        const uint8_t* source = data.data;
        uint8_t* destination = atlasPixels;
        int x = static_cast<int>(item.leaf->x);
        int y = static_cast<int>(item.leaf->y);
        int leafWidth = static_cast<int>(item.leaf->width);
        int leafHeight = static_cast<int>(item.leaf->height);
        int mipWidth = atlasWidth;
        int mipHeight = atlasHeight;
        int textureWidth = data.width;
        int textureHeight = data.height;
        const int mips = std::min(atlas.GetMipmapCount(), data.mipCount);
        for (int mip = 0; mip < mips; ++mip)
        {
            if (x % 4 != 0 || y % 4 != 0 || leafWidth < 4 || leafHeight < 4)
                break;
            uint8_t* block = destination + (static_cast<size_t>(y / 4) * (mipWidth / 4) + x / 4) * blockBytes;
            if (textureFormat == atlasFormat)
                CopyBlockRows(atlasFormat, source, textureWidth, textureHeight, block, mipWidth, mipHeight, false);
            else
                ExpandBlocksWithOpaqueAlpha(source, textureWidth, textureHeight, block, mipWidth, mipHeight);
            source += CalculateImageSize(textureWidth, textureHeight, textureFormat);
            destination += CalculateImageSize(mipWidth, mipHeight, atlasFormat);
            x /= 2;
            y /= 2;
            leafWidth /= 2;
            leafHeight /= 2;
            mipWidth = std::max(4, mipWidth / 2);
            mipHeight = std::max(4, mipHeight / 2);
            textureWidth = std::max(4, textureWidth / 2);
            textureHeight = std::max(4, textureHeight / 2);
        }
    }
}
} // namespace

bool PackTexturesIntoAtlas(Texture2D& atlas, int maxSize, int count, Texture2D* const* textures, Rectf* rects,
                           int padding, uint32_t extraCreationFlags)
{
    maxSize = NextPowerOfTwoAtLeast(static_cast<uint64_t>(std::max(maxSize, 8)));

    dynamic_array<PackedTexture> packed(kMemTempAlloc);
    dynamic_array<int> order(kMemTempAlloc);
    if (!packed.resize_uninitialized(count) || !order.resize_uninitialized(count))
        return false;

    int compression = kAtlasDXT1;
    bool all2or13 = true;
    bool anyMips = false;
    bool anyWithoutMips = false;
    uint64_t area = 0;
    int largestWidth = 0;
    int largestHeight = 0;
    for (int i = 0; i < count; ++i)
    {
        const Texture2D& texture = *textures[i];
        int w = texture.GetGPUWidth();
        int h = texture.GetGPUHeight();
        while (w > maxSize && w > 4)
        {
            w >>= 1;
            compression = kAtlasUncompressed;
        }
        while (h > maxSize && h > 4)
        {
            h >>= 1;
            compression = kAtlasUncompressed;
        }
        packed[i] = {w, h, nullptr};
        order[i] = i;

        const int format = TextureFormatOf(texture);
        if (format != kTexFormatARGB4444 && format != kTexFormatRGBA4444)
            all2or13 = false;
        if (format == kTexFormatDXT5)
        {
            if (compression == kAtlasDXT1)
                compression = kAtlasDXT5;
        }
        else if (format != kTexFormatDXT1)
        {
            compression = kAtlasUncompressed;
        }
        (texture.HasMipMap() ? anyMips : anyWithoutMips) = true;

        area += static_cast<uint64_t>(std::max(w, 0)) * static_cast<uint64_t>(std::max(h, 0));
        largestWidth = std::max(largestWidth, w);
        largestHeight = std::max(largestHeight, h);
    }
    if (anyMips && anyWithoutMips)
        compression = kAtlasUncompressed;

    int atlasWidth = std::min(maxSize, NextPowerOfTwoAtLeast(std::max<uint64_t>(
                                           largestWidth, static_cast<uint64_t>(std::sqrt(static_cast<double>(area))))));
    int atlasHeight = std::min(maxSize, NextPowerOfTwoAtLeast(std::max<uint64_t>(largestHeight, area / atlasWidth)));

    PackNode root;
    int shrinkPasses = 0;
    for (;;)
    {
        bool packedAll = false;
        for (int sortOrder = 0; sortOrder < 3 && !packedAll; ++sortOrder)
        {
            root.Set(0, 0, static_cast<float>(atlasWidth), static_cast<float>(atlasHeight), PackNode::kEdgeAll);
            std::sort(order.begin(), order.end(),
                      [&](int a, int b) { return PackOrderLess(sortOrder, packed[a], packed[b]); });
            packedAll = true;
            for (int index : order)
            {
                float w = static_cast<float>(packed[index].width);
                float h = static_cast<float>(packed[index].height);
                packed[index].leaf = root.Insert(w, h, compression != kAtlasUncompressed, false,
                                                 static_cast<float>(padding), static_cast<float>(padding));
                if (packed[index].leaf == nullptr)
                {
                    packedAll = false;
                    break;
                }
            }
        }
        if (packedAll)
            break;

        if (atlasWidth == maxSize && atlasHeight == maxSize)
        {
            for (PackedTexture& item : packed)
            {
                if (item.width > 4 && item.height > 4)
                {
                    item.width = (item.width * 3) >> 2;
                    item.height = (item.height * 3) >> 2;
                }
            }
            compression = kAtlasUncompressed;
            if (++shrinkPasses == kMaxShrinkPasses)
                return false;
        }
        else if (atlasWidth == maxSize)
        {
            atlasHeight *= 2;
        }
        else if (atlasHeight == maxSize)
        {
            atlasWidth *= 2;
        }
        else if (atlasWidth >= atlasHeight)
        {
            atlasHeight *= 2;
        }
        else
        {
            atlasWidth *= 2;
        }
    }

    const float W = static_cast<float>(atlasWidth);
    const float H = static_cast<float>(atlasHeight);
    for (int i = 0; i < count; ++i)
    {
        const float x = packed[i].leaf->x;
        const float y = packed[i].leaf->y;
        rects[i] = Rectf(x / W, y / H, (packed[i].width + x) / W - x / W, (packed[i].height + y) / H - y / H);
    }

    int atlasFormat = kTexFormatARGB32;
    if (compression == kAtlasDXT1)
        atlasFormat = kTexFormatDXT1;
    else if (compression == kAtlasDXT5)
        atlasFormat = kTexFormatDXT5;
    else if (all2or13)
    {
        const GraphicsCaps& caps = *GetGraphicsCaps();
        if (caps.supportsTextureFormat[kTexFormatARGB4444])
            atlasFormat = kTexFormatARGB4444;
        else if (caps.supportsTextureFormat[kTexFormatRGBA4444])
            atlasFormat = kTexFormatRGBA4444;
    }

    const uint32_t options = (anyMips ? Texture2D::kInitMipMaps : 0) | extraCreationFlags;
    if (!atlas.InitTexture(atlasWidth, atlasHeight, atlasFormat, options, 1, -1, 0))
    {
        LogAtlasError("Unable to init atlas texture");
        return false;
    }
    if (uint8_t* pixels = atlas.GetWritablePixels())
        std::memset(pixels, 0, atlas.GetImageData()->dataSize);

    if (compression == kAtlasUncompressed)
        CopyUncompressed(atlas, textures, packed, order);
    else
        CopyBlocks(atlas, atlasFormat, textures, packed, order, atlasWidth, atlasHeight);
    return true;
}

bool Texture2D::PackTextures(Texture2D& atlas, int maxSize, int textureCount, Texture2D* const* textures, Rectf* rects,
                             int padding, bool apply, bool noLongerReadable)
{
    maxSize = std::min(maxSize, GetGraphicsCaps()->maxTextureSize);

    dynamic_array<Texture2D*> distinct(kMemTempAlloc);
    dynamic_array<int> slots(kMemTempAlloc);
    if (textureCount < 0 || !slots.resize_uninitialized(textureCount))
        return false;
    for (int i = 0; i < textureCount; ++i)
    {
        Texture2D* texture = textures[i];
        slots[i] = -1;
        if (texture == nullptr)
        {
            rects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        for (size_t d = 0; d < distinct.size(); ++d)
        {
            if (distinct[d] == texture)
            {
                slots[i] = static_cast<int>(d);
                break;
            }
        }
        if (slots[i] == -1)
        {
            if (!distinct.push_back(texture))
                return false;
            slots[i] = static_cast<int>(distinct.size() - 1);
        }
    }

    if (!distinct.empty())
    {
        dynamic_array<Rectf> distinctRects(kMemTempAlloc);
        if (!distinctRects.resize_uninitialized(distinct.size()))
            return false;
        if (!PackTexturesIntoAtlas(atlas, maxSize, static_cast<int>(distinct.size()), distinct.data(),
                                   distinctRects.data(), padding, 0))
            return false;
        for (int i = 0; i < textureCount; ++i)
        {
            if (slots[i] != -1)
                rects[i] = distinctRects[slots[i]];
        }
    }
    if (apply)
        atlas.ApplyModifiedData(noLongerReadable);
    return true;
}
