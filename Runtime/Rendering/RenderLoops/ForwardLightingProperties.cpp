#include "Runtime/Rendering/RenderLoops/ForwardLightingProperties.h"

FastPropertyName kForwardLightTextureProperty;

namespace
{
const bool g_PropertyNamesRequested = [] {
    FastPropertyName::Init(kForwardLightTextureProperty, "_LightTexture0");
    return true;
}();
} // namespace
