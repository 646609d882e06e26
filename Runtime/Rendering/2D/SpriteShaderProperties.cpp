#include "Runtime/Rendering/2D/SpriteShaderProperties.h"

FastPropertyName kSpriteRendererColorProperty;
FastPropertyName kSpriteFlipProperty;

namespace
{
const bool g_SpriteShaderPropertiesRequested = [] {
    FastPropertyName::Init(kSpriteRendererColorProperty, "_RendererColor");
    FastPropertyName::Init(kSpriteFlipProperty, "_Flip");
    return true;
}();
} // namespace
