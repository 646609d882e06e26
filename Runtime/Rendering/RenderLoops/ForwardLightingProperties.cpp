#include "Runtime/Rendering/RenderLoops/ForwardLightingProperties.h"

FastPropertyName kForwardLightTextureProperty;

namespace
{
const bool g_ForwardLightingPropertiesRequested = [] {
    FastPropertyName::Init(kForwardLightTextureProperty, "_LightTexture0");
    return true;
}();
} // namespace
