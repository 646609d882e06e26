#include "Runtime/Rendering/RenderLoops/ScreenSpaceShadowProperties.h"

FastPropertyName kScreenSpaceShadowMapProperty;

namespace
{
const bool g_PropertyNamesRequested = [] {
    FastPropertyName::Init(kScreenSpaceShadowMapProperty, "_ShadowMapTexture");
    return true;
}();
} // namespace
