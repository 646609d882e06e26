#pragma once
// Base of every texture kind: an engine object (named asset) with the handle
// of its GPU texture, and what code outside the texture classes may ask.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/NamedObject.h"

class ImageReference;

class Texture : public NamedObject
{
public:
    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override = default;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    virtual int GetGPUWidth() const = 0;
    virtual int GetGPUHeight() const = 0;
    virtual bool HasMipMap() const = 0;

    // Fills the image from the mip level that matches its size, converted to
    // the image's format and scaled with the filter mode. False when the
    // texture has no pixels to give.
    virtual bool ExtractImage(ImageReference* image, int filterMode, bool matchMipLevel) const = 0;

    // The step after loading or changing a texture; mode 0 uploads it.
    void AwakeAfterLoad(int32_t mode) override = 0;

    // 0 until the texture's GPU texture is made.
    TextureID GetTextureID() const { return m_TexID; }

protected:
    void SetTextureID(TextureID id) { m_TexID = id; }

private:
    TextureID m_TexID;
};

// Abstract, class ID 27.
void RegisterTextureClass();
