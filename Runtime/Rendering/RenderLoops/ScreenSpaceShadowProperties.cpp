#include "Runtime/Rendering/RenderLoops/ScreenSpaceShadowProperties.h"

FastPropertyName kScreenSpaceShadowMapProperty;

namespace
{
const bool g_ScreenSpaceShadowPropertiesRequested = [] {
    FastPropertyName::Init(kScreenSpaceShadowMapProperty, "_ShadowMapTexture");
    return true;
}();
} // namespace
