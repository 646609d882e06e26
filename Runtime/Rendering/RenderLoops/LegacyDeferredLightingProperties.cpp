#include "Runtime/Rendering/RenderLoops/LegacyDeferredLightingProperties.h"

FastPropertyName kLegacyDeferredProperties[7];

namespace
{
const bool g_LegacyDeferredLightingPropertiesRequested = [] {
    FastPropertyName::Init(kLegacyDeferredProperties[0], "_LightPos");
    FastPropertyName::Init(kLegacyDeferredProperties[1], "_LightDir");
    FastPropertyName::Init(kLegacyDeferredProperties[2], "_LightColor");
    FastPropertyName::Init(kLegacyDeferredProperties[3], "_LightTexture0");
    FastPropertyName::Init(kLegacyDeferredProperties[4], "_LightBuffer");
    FastPropertyName::Init(kLegacyDeferredProperties[5], "_LightAsQuad");
    FastPropertyName::Init(kLegacyDeferredProperties[6], "_ShadowMapTexture");
    return true;
}();
} // namespace
