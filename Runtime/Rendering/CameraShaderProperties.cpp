#include "Runtime/Rendering/CameraShaderProperties.h"

#include "Runtime/Core/SharedNodePools.h"

FastPropertyName kCameraDepthTextureProperty;
FastPropertyName kCameraDepthNormalsTextureProperty;
FastPropertyName kLastCameraDepthTextureProperty;
FastPropertyName kLastCameraDepthNormalsTextureProperty;
FastPropertyName kCameraReflectionProperty;
FastPropertyName kCameraMainTexProperties[4];
FastPropertyName kCameraDepthTextureScaleOffsetProperty;
FastPropertyName kCameraDepthNormalsTextureScaleOffsetProperty;
FastPropertyName kLastCameraDepthTextureScaleOffsetProperty;
FastPropertyName kLastCameraDepthNormalsTextureScaleOffsetProperty;

namespace
{
const bool g_CameraShaderPropertiesRequested = [] {
    FastPropertyName::Init(kCameraDepthTextureProperty, "_CameraDepthTexture");
    FastPropertyName::Init(kCameraDepthNormalsTextureProperty, "_CameraDepthNormalsTexture");
    FastPropertyName::Init(kLastCameraDepthTextureProperty, "_LastCameraDepthTexture");
    FastPropertyName::Init(kLastCameraDepthNormalsTextureProperty, "_LastCameraDepthNormalsTexture");
    FastPropertyName::Init(kCameraReflectionProperty, "_Reflection");
    FastPropertyName::Init(kCameraMainTexProperties[0], "_MainTex");
    FastPropertyName::Init(kCameraMainTexProperties[1], "_MainTex_ST");
    FastPropertyName::Init(kCameraMainTexProperties[2], "_MainTex_TexelSize");
    FastPropertyName::Init(kCameraMainTexProperties[3], "_MainTex_HDR");
    FastPropertyName::Init(kCameraDepthTextureScaleOffsetProperty, "_CameraDepthTexture_ST");
    FastPropertyName::Init(kCameraDepthNormalsTextureScaleOffsetProperty, "_CameraDepthNormalsTexture_ST");
    FastPropertyName::Init(kLastCameraDepthTextureScaleOffsetProperty, "_LastCameraDepthTexture_ST");
    FastPropertyName::Init(kLastCameraDepthNormalsTextureScaleOffsetProperty, "_LastCameraDepthNormalsTexture_ST");
    // Their node containers come from the shared pools.
    RequireRenderTextureNodePools();
    return true;
}();
} // namespace
