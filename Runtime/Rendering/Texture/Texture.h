#pragma once

class ImageReference;

// Base of every texture kind: what code outside the texture classes may ask.
class Texture
{
public:
    virtual ~Texture() = default;

    virtual int GetGPUWidth() const = 0;
    virtual int GetGPUHeight() const = 0;
    virtual bool HasMipMap() const = 0;
    virtual const char* GetName() const = 0;

    // Fills the image from the mip level that matches its size, converted to
    // the image's format and scaled with the filter mode. False when the
    // texture has no pixels to give.
    virtual bool ExtractImage(ImageReference* image, int filterMode, bool matchMipLevel) const = 0;

    // The step after loading or changing a texture; mode 0 uploads it.
    virtual void AwakeAfterLoad(int mode) = 0;
};
