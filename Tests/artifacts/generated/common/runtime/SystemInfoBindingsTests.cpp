#include "artifacts/generated/common/runtime/SystemInfoBindings.gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Linux/SystemInfo.h"
#include "Runtime/Core/AudioModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Player/Settings/BuildSettings.h"

// Inside the bindings' namespace, so that their names hide the device's own queries.
namespace SystemInfoBindings
{
namespace
{
std::vector<std::string>& Raised()
{
    static std::vector<std::string> raised;
    return raised;
}

void OnArgument(const char* message)
{
    Raised().push_back(message);
}

class SystemInfoBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Raised().clear();
        SetManagedArgumentRaiser(&OnArgument);
        ResetGraphicsCaps();
    }
    void TearDown() override
    {
        SetManagedArgumentRaiser(nullptr);
        SetBuildSettingsInstance(nullptr);
        SetAudioInterface(nullptr);
        ResetGraphicsCaps();
    }
    GraphicsCaps& Caps() { return *GetGraphicsCaps(); }
};

TEST_F(SystemInfoBindingsTest, FormatQueriesAcceptTheirRangeAndRaiseOutsideIt)
{
    for (int format = 0; format < kCapsRenderTextureFormatCount; ++format)
        Caps().supportsRenderTextureFormat[format] = 1;
    for (int format = 0; format < kCapsTextureFormatCount; ++format)
        Caps().supportsTextureFormat[format] = 1;
    struct Case
    {
        bool (*query)(int32_t);
        int32_t format;
        bool expected;
        const char* raised;
    } cases[] = {
        {&SupportsRenderTextureFormat, 0, true, nullptr},
        {&SupportsRenderTextureFormat, 27, true, nullptr},
        {&SupportsRenderTextureFormat, -1, false,
         "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat"},
        {&SupportsRenderTextureFormat, 28, false,
         "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat"},
        {&SupportsBlendingOnRenderTextureFormat, 28, false,
         "Failed SupportsBlendingOnRenderTextureFormat; format is not a valid RenderTextureFormat"},
        {&SupportsTextureFormat, 1, true, nullptr},
        {&SupportsTextureFormat, 65, true, nullptr},
        {&SupportsTextureFormat, 0, false, "Failed SupportsTextureFormat; format is not a valid TextureFormat"},
        {&SupportsTextureFormat, 66, false, "Failed SupportsTextureFormat; format is not a valid TextureFormat"},
    };
    for (const Case& c : cases)
    {
        Raised().clear();
        EXPECT_EQ(c.query(c.format), c.expected) << c.format;
        if (c.raised == nullptr)
        {
            EXPECT_TRUE(Raised().empty()) << c.format;
        }
        else
        {
            ASSERT_EQ(Raised().size(), 1u) << c.format;
            EXPECT_EQ(Raised()[0], c.raised);
        }
    }
}

TEST_F(SystemInfoBindingsTest, BlendingNeedsTheFormatItself)
{
    Caps().supportsBlendingOnRenderTextureFormat[5] = 1;
    Caps().supportsRenderTextureFormat[5] = 0;
    EXPECT_FALSE(SupportsBlendingOnRenderTextureFormat(5));
    Caps().supportsRenderTextureFormat[5] = 1;
    EXPECT_TRUE(SupportsBlendingOnRenderTextureFormat(5));
    Caps().supportsBlendingOnRenderTextureFormat[5] = 0;
    EXPECT_FALSE(SupportsBlendingOnRenderTextureFormat(5));
}

TEST_F(SystemInfoBindingsTest, ShadowsNeedTheBuildAndTheDevice)
{
    Caps().hasShadows = 1;
    Caps().hasRenderToCubemap = 1;
    Caps().renderTextureSupport = 1;
    Caps().hasRawShadowDepthSampling = 1;
    EXPECT_TRUE(get_supportsShadows()) << "no build settings: the build has shadows";
    EXPECT_TRUE(get_supportsRawShadowDepthSampling());

    BuildSettings settings;
    settings.hasShadows = false;
    SetBuildSettingsInstance(&settings);
    EXPECT_FALSE(get_supportsShadows());
    EXPECT_FALSE(get_supportsRawShadowDepthSampling());

    settings.hasShadows = true;
    struct Device
    {
        uint8_t shadows, cubemap;
        int32_t renderTextures;
        uint8_t raw;
        bool expectShadows, expectRaw;
    } devices[] = {
        {1, 1, 1, 1, true, true}, {0, 1, 1, 1, false, false}, {1, 0, 1, 1, false, false},
        {1, 1, 0, 1, false, false}, {1, 1, 2, 0, true, false},
    };
    for (const Device& d : devices)
    {
        Caps().hasShadows = d.shadows;
        Caps().hasRenderToCubemap = d.cubemap;
        Caps().renderTextureSupport = d.renderTextures;
        Caps().hasRawShadowDepthSampling = d.raw;
        EXPECT_EQ(get_supportsShadows(), d.expectShadows);
        EXPECT_EQ(get_supportsRawShadowDepthSampling(), d.expectRaw);
    }
}

TEST_F(SystemInfoBindingsTest, DeviceAnswersReadTheCapabilities)
{
    Caps().shaderCaps = (1 << 10) | (1 << 14);
    Caps().videoMemoryMB = 511.9f;
    Caps().usesOpenGLTextureCoords = true;
    Caps().maxMRTs = 8;
    Caps().renderTextureSupport = 0;
    EXPECT_TRUE(get_supports2DArrayTextures());
    EXPECT_TRUE(get_supportsComputeShaders());
    EXPECT_FALSE(get_supportsInstancing());
    EXPECT_FALSE(get_supportsCubemapArrayTextures());
    EXPECT_EQ(get_graphicsMemorySize(), 511);
    EXPECT_FALSE(get_graphicsUVStartsAtTop());
    EXPECT_EQ(get_supportedRenderTargetCount(), 8);
    EXPECT_FALSE(get_supportsImageEffects());
    EXPECT_EQ(get_graphicsShaderLevel(), ShaderLevelFromCaps(Caps().shaderCaps));
    EXPECT_EQ(get_graphicsDeviceType(), kGfxRendererNull) << "no device";
    EXPECT_FALSE(get_supportsMotionVectors()) << "no graphics settings";
}

TEST_F(SystemInfoBindingsTest, ConstantsAndMachineAnswers)
{
    EXPECT_EQ(get_batteryLevel(), -1.0f);
    EXPECT_EQ(get_batteryStatus(), 0);
    EXPECT_EQ(get_operatingSystemFamily(), 3);
    EXPECT_EQ(get_deviceType(), 3);
    EXPECT_TRUE(get_supportsRenderTextures());
    EXPECT_TRUE(get_supportsStencil());
    EXPECT_FALSE(get_supportsAccelerometer());
    EXPECT_FALSE(get_supportsGyroscope());
    EXPECT_FALSE(get_supportsLocationService());
    EXPECT_FALSE(get_supportsVibration());
    EXPECT_EQ(get_processorCount(), GetProcessorCount());
    EXPECT_GE(get_systemMemorySize(), 64);
    EXPECT_EQ(get_processorFrequency(), GetProcessorFrequencyMHz());
}

class FakeAudio final : public AudioModuleInterface
{
public:
    int32_t drivers = 0;
    int32_t GetOutputDriverCount() override { return drivers; }
};

TEST_F(SystemInfoBindingsTest, AudioNeedsTheModuleAndAnOutputDriver)
{
    EXPECT_FALSE(get_supportsAudio());
    FakeAudio audio;
    SetAudioInterface(&audio);
    EXPECT_FALSE(get_supportsAudio());
    audio.drivers = 2;
    EXPECT_TRUE(get_supportsAudio());
}

TEST_F(SystemInfoBindingsTest, TheTableNamesEveryCallOnce)
{
    ASSERT_EQ(kInternalCallCount, 55u);
    for (size_t i = 0; i < kInternalCallCount; ++i)
    {
        EXPECT_EQ(std::string(kInternalCalls[i].managedName).rfind("OrvixEngine.SystemInfo::", 0), 0u);
        for (size_t j = i + 1; j < kInternalCallCount; ++j)
            EXPECT_NE(kInternalCalls[i].function, kInternalCalls[j].function) << kInternalCalls[i].managedName;
    }
}
} // namespace
} // namespace SystemInfoBindings
