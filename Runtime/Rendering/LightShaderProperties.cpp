#include "Runtime/Rendering/LightShaderProperties.h"

FastPropertyName kLightTextureB0Property;
FastPropertyName kLightTexture0Property;
FastPropertyName kLightShadowMapTextureProperty;
FastPropertyName kHaloFalloffProperty;
FastPropertyName kLightPosProperty;
FastPropertyName kLightDirProperty;
FastPropertyName kLightColorProperty;
FastPropertyName kLightAsQuadProperty;
FastPropertyName kLightmapHDRProperty;
FastPropertyName kDynamicLightmapHDRProperty;

namespace
{
const bool g_LightShaderPropertiesRequested = [] {
    FastPropertyName::Init(kLightTextureB0Property, "_LightTextureB0");
    FastPropertyName::Init(kLightTexture0Property, "_LightTexture0");
    FastPropertyName::Init(kLightShadowMapTextureProperty, "_ShadowMapTexture");
    FastPropertyName::Init(kHaloFalloffProperty, "_HaloFalloff");
    FastPropertyName::Init(kLightPosProperty, "_LightPos");
    FastPropertyName::Init(kLightDirProperty, "_LightDir");
    FastPropertyName::Init(kLightColorProperty, "_LightColor");
    FastPropertyName::Init(kLightAsQuadProperty, "_LightAsQuad");
    FastPropertyName::Init(kLightmapHDRProperty, "orvix_Lightmap_HDR");
    FastPropertyName::Init(kDynamicLightmapHDRProperty, "orvix_DynamicLightmap_HDR");
    return true;
}();
} // namespace
