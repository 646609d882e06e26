#include <gtest/gtest.h>

#include <cstdlib>

#include "Modules/ParticleSystem/ParticleSystemProperties.h"
#include "Modules/Terrain/TerrainProperties.h"
#include "Modules/Tilemap/TilemapProperties.h"
#include "Modules/VR/VRProperties.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Rendering/2D/SpriteShaderProperties.h"
#include "Runtime/Rendering/CameraShaderProperties.h"
#include "Runtime/Rendering/LightShaderProperties.h"
#include "Runtime/Rendering/RealtimeGIProperties.h"
#include "Runtime/Rendering/RenderLoops/DeferredLightingProperties.h"
#include "Runtime/Rendering/RenderLoops/ForwardLightingProperties.h"
#include "Runtime/Rendering/RenderLoops/ForwardShadowProperties.h"
#include "Runtime/Rendering/RenderLoops/LegacyDeferredLightingProperties.h"
#include "Runtime/Rendering/RenderLoops/MotionVectorProperties.h"
#include "Runtime/Rendering/RenderLoops/ScreenSpaceShadowProperties.h"

namespace
{
// Every registration of one name, by the units that set it.
struct SharedName
{
    const char* name;
    std::vector<const FastPropertyName*> handles;
};

std::vector<SharedName> SharedNames()
{
    return {
        {"_ShadowMapTexture",
         {&kLightShadowMapTextureProperty, &kDeferredProperties[7], &kLegacyDeferredProperties[6],
          &kForwardShadowMapProperty, &kScreenSpaceShadowMapProperty}},
        {"_MainTex",
         {&kCameraMainTexProperties[0], &kParticleMainTexProperty, &kVRMainTexProperty, &kTerrainMainTexProperty,
          &kTilemapMainTexProperty}},
        {"_MainTex_TexelSize", {&kCameraMainTexProperties[2], &kTilemapMainTexTexelSizeProperty}},
        {"_LightTexture0",
         {&kLightTexture0Property, &kDeferredProperties[3], &kLegacyDeferredProperties[3],
          &kForwardLightTextureProperty}},
        {"_CameraDepthTexture", {&kCameraDepthTextureProperty, &kDeferredProperties[8]}},
        {"_LastCameraDepthTexture", {&kLastCameraDepthTextureProperty, &kDeferredProperties[10]}},
        {"_LightPos", {&kLightPosProperty, &kDeferredProperties[0], &kLegacyDeferredProperties[0]}},
        {"_RendererColor", {&kSpriteRendererColorProperty}},
        {"_Flip", {&kSpriteFlipProperty}},
        {"_WindQuality", {&kWindQualityProperty}},
        {"_CameraMotionVectorsTexture", {&kMotionVectorProperties[6]}},
        {"_DstBlend", {&kDeferredProperties[19]}},
        {"orvix_UseLinearSpace", {&kGIUseLinearSpaceProperty}},
    };
}

TEST(StartupShaderPropertyNamesTest, HandlesAreMinusOneUntilTheFirstPassAndThenNameTheirProperty)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool unset = true;
            for (const SharedName& shared : SharedNames())
                for (const FastPropertyName* handle : shared.handles)
                    unset = unset && handle->index == -1;
            std::_Exit(unset ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    for (const SharedName& shared : SharedNames())
    {
        SCOPED_TRACE(shared.name);
        FastPropertyName byText;
        byText.Init(shared.name);
        for (const FastPropertyName* handle : shared.handles)
        {
            EXPECT_NE(handle->index, -1);
            EXPECT_EQ(handle->index, byText.index) << "every unit holds the same handle";
            EXPECT_STREQ(handle->GetName(), shared.name);
        }
    }
}

TEST(StartupShaderPropertyNamesTest, TheCamerasMainTextureHandlesLieSideBySideInOrder)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const char* names[] = {"_MainTex", "_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(kCameraMainTexProperties[i].GetName(), names[i]);
        EXPECT_EQ(reinterpret_cast<const char*>(&kCameraMainTexProperties[i]) -
                      reinterpret_cast<const char*>(&kCameraMainTexProperties[0]),
                  ptrdiff_t(i * sizeof(FastPropertyName)));
    }
    // Registered in that order, so their indexes rise unless a name was known before.
    EXPECT_NE(kCameraMainTexProperties[1].index, kCameraMainTexProperties[0].index);
}
} // namespace
