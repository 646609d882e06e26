#pragma once

#include "Runtime/Rendering/Texture/Texture.h"

#include <cstddef>
#include <cstdint>

struct Rectf;

// A texture's pixel data: every mip level of every image, shared between
// textures until one of them writes (copy-on-write).
struct TextureImageData
{
    int32_t refCount;
    int32_t format;
    int32_t width;
    int32_t height;
    int32_t mipCount;
    int32_t imageCount;
    size_t imageSize; // all mip levels of one image
    size_t dataSize;  // all images
    uint8_t* data;
};

class Texture2D : public Texture
{
public:
    // InitTexture option flags.
    static constexpr uint32_t kInitMipMaps = 1;

    explicit Texture2D(const char* name = "");
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    int GetGPUWidth() const override { return m_Width; }
    int GetGPUHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    bool ExtractImage(ImageReference* image, int filterMode, bool matchMipLevel) const override;
    void AwakeAfterLoad(int mode) override;

    // Re-initialises the storage for that size and format (zeroed); false when
    // it cannot be made. Virtual so that device-backed textures can refuse.
    virtual bool InitTexture(int width, int height, int format, uint32_t options, int imageCount,
                             intptr_t nativeTexture = -1, uint32_t extra = 0);
    // The full chain's count with mip maps, else 1.
    int GetMipmapCount() const;
    // Makes the pixel data this texture's own before it is written.
    void UnshareTextureData();
    // False without pixel data; otherwise unshares and gives the view of one mip level.
    bool GetWriteImageReference(int imageIndex, int mipLevel, ImageReference* image);
    // Regenerates the mip levels from level 0 (uncompressed formats).
    void RebuildMipMaps();
    // Rebuilds mip maps unless block-compressed, optionally drops the readable
    // flags, then uploads.
    void ApplyModifiedData(bool noLongerReadable);

    // Packs textures into this atlas; one rect (0..1 of the atlas) per input.
    static bool PackTextures(Texture2D& atlas, int maxSize, int textureCount, Texture2D* const* textures, Rectf* rects,
                             int padding, bool apply, bool noLongerReadable);

    const TextureImageData* GetImageData() const { return m_ImageData; }
    // Writable pixels of every mip level (unshared first); null without data.
    uint8_t* GetWritablePixels();
    // The format the texture was created with; -1 when unset.
    int GetStoredFormat() const { return m_Format; }
    bool IsReadable() const { return m_IsReadable && m_ReadAllowed; }
    bool HasReadablePixelData() const { return IsReadable() && m_ImageData != nullptr; }
    void SetReadable(bool readable);
    // Makes this texture share another's pixel data (as a loaded copy does).
    void SharePixelDataWith(const Texture2D& other);
    // The null device's record of uploads.
    int GetUploadCount() const { return m_UploadCount; }

private:
    void ReleaseImageData();

    TextureImageData* m_ImageData;
    int m_Width;
    int m_Height;
    int m_Format;
    bool m_MipMap;
    bool m_IsReadable;
    bool m_ReadAllowed;
    int m_UploadCount;
};

// The packing proper: distinct non-null textures, one rect each.
bool PackTexturesIntoAtlas(Texture2D& atlas, int maxSize, int textureCount, Texture2D* const* textures, Rectf* rects,
                           int padding, uint32_t extraCreationFlags);
