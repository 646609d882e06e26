#include "Runtime/Rendering/RenderLoops/ForwardShadowProperties.h"

FastPropertyName kForwardShadowMapProperty;

namespace
{
const bool g_PropertyNamesRequested = [] {
    FastPropertyName::Init(kForwardShadowMapProperty, "_ShadowMapTexture");
    return true;
}();
} // namespace
