#include "Runtime/Rendering/RenderLoops/DeferredLightingProperties.h"

#include "Runtime/Core/SharedNodePools.h"

FastPropertyName kDeferredProperties[20];

namespace
{
const bool g_DeferredLightingPropertiesRequested = [] {
    FastPropertyName::Init(kDeferredProperties[0], "_LightPos");
    FastPropertyName::Init(kDeferredProperties[1], "_LightDir");
    FastPropertyName::Init(kDeferredProperties[2], "_LightColor");
    FastPropertyName::Init(kDeferredProperties[3], "_LightTexture0");
    FastPropertyName::Init(kDeferredProperties[4], "_LightBuffer");
    FastPropertyName::Init(kDeferredProperties[5], "_LightAsQuad");
    FastPropertyName::Init(kDeferredProperties[6], "_StencilNonBackground");
    FastPropertyName::Init(kDeferredProperties[7], "_ShadowMapTexture");
    FastPropertyName::Init(kDeferredProperties[8], "_CameraDepthTexture");
    FastPropertyName::Init(kDeferredProperties[9], "_CameraNormalsTexture");
    FastPropertyName::Init(kDeferredProperties[10], "_LastCameraDepthTexture");
    FastPropertyName::Init(kDeferredProperties[11], "_LastCameraNormalsTexture");
    FastPropertyName::Init(kDeferredProperties[12], "_CameraReflectionsTexture");
    FastPropertyName::Init(kDeferredProperties[13], "_CameraGBufferTexture0");
    FastPropertyName::Init(kDeferredProperties[14], "_CameraGBufferTexture1");
    FastPropertyName::Init(kDeferredProperties[15], "_CameraGBufferTexture2");
    FastPropertyName::Init(kDeferredProperties[16], "_CameraGBufferTexture3");
    FastPropertyName::Init(kDeferredProperties[17], "_CameraGBufferTexture4");
    FastPropertyName::Init(kDeferredProperties[18], "_SrcBlend");
    FastPropertyName::Init(kDeferredProperties[19], "_DstBlend");
    // Their node containers come from the shared pools.
    RequireRenderTextureNodePools();
    return true;
}();
} // namespace
