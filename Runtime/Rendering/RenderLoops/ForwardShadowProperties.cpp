#include "Runtime/Rendering/RenderLoops/ForwardShadowProperties.h"

FastPropertyName kForwardShadowMapProperty;

namespace
{
const bool g_ForwardShadowPropertiesRequested = [] {
    FastPropertyName::Init(kForwardShadowMapProperty, "_ShadowMapTexture");
    return true;
}();
} // namespace
