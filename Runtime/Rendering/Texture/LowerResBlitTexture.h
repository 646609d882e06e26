#pragma once
// "The screen" as a texture: it owns no GPU data and only carries the size of
// what is rendered, so that a material can bind the screen by texture.
#include <cstdint>

#include "Runtime/Rendering/Texture/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override = default;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    // Made through the object store (so it has an instance ID), reset, woken
    // with mode 4 and hidden with the given flags. Null when it cannot be made.
    static LowerResBlitTexture* Create(uint32_t hideFlags);

    int GetGPUWidth() const override { return m_Width; }
    int GetGPUHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    bool ExtractImage(ImageReference*, int, bool) const override { return false; }
    void AwakeAfterLoad(int32_t) override {}
    // A texture ID left in the device's table would name freed memory.
    void CleanupBeforeDestroy() override;

    // Also sets the texel size to (1 / width, 1 / height).
    void SetSize(int32_t width, int32_t height);
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float m_TexelSizeX = 0.0f;
    float m_TexelSizeY = 0.0f;
};

void RegisterLowerResBlitTextureClass();
