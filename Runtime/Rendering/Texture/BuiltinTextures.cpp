#include "Runtime/Rendering/Texture/BuiltinTextures.h"

#include <cstring>

#include "Runtime/Core/RegisteredStatic.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Rendering/Texture/Texture2D.h"

namespace
{
constexpr int kWhiteTextureSize = 4;

struct BuiltinWhiteTexture
{
    BuiltinWhiteTexture() : texture("WhiteTexture")
    {
        if (!texture.InitTexture(kWhiteTextureSize, kWhiteTextureSize, kTexFormatRGBA32, 0, 1))
            return;
        if (uint8_t* pixels = texture.GetWritablePixels())
            std::memset(pixels, 0xFF, static_cast<size_t>(kWhiteTextureSize) * kWhiteTextureSize * 4);
        texture.AwakeAfterLoad(0);
    }
    Texture2D texture;
};

RegisteredStaticObjectHolder<BuiltinWhiteTexture> g_WhiteTexture(kMemTexture, "Texture", "WhiteTexture");
} // namespace

Texture2D* GetBuiltinWhiteTexture()
{
    BuiltinWhiteTexture* white = g_WhiteTexture.Get();
    return white != nullptr ? &white->texture : nullptr;
}
