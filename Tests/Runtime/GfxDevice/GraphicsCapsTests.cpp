#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class GraphicsCapsTest : public testing::Test
{
protected:
    void SetUp() override { ResetGraphicsCaps(); }
    void TearDown() override
    {
        ResetGraphicsCaps();
        SetGfxDeviceForThread(nullptr);
        RegisterActiveColorSpaceQuery(nullptr);
    }
    GraphicsCaps& caps = *GetGraphicsCaps();
};

std::vector<int> gCallbackOrder;
void FirstCapsCallback()
{
    gCallbackOrder.push_back(1);
}
void SecondCapsCallback()
{
    gCallbackOrder.push_back(2);
}

int LinearColorSpace()
{
    return 1;
}
} // namespace

TEST_F(GraphicsCapsTest, ShaderLevelFollowsTheCapabilityBits)
{
    const std::pair<int, int> cases[] = {{0x0, 30},      {0x1, 20},      {0xE3, 30},     {0xFF7, 35},
                                         {0xCFF7, 45},   {0x201FFF, 40}, {0x233FFF, 46}, {0x23FFFF, 50},
                                         {0x21, 25},     {0x40000, 50},  {0x20001, 46}, {0x60001, 50}, {0x411, 35}};
    for (const auto& [bits, level] : cases)
        EXPECT_EQ(level, ShaderLevelFromCaps(bits)) << std::hex << bits;
}

TEST_F(GraphicsCapsTest, DefaultsComeBackAfterReset)
{
    caps.maxTextureSize = 4096;
    caps.maxTexUnits = 16;
    caps.activeTier = 0;
    caps.supportsRenderTextureFormat[3] = 1;
    caps.msaaSampleMasks[5] = 0;
    caps.rendererString = "Null Device";
    ResetGraphicsCaps();

    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(64, caps.maxCubeMapSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_EQ(8, caps.maxTexUnits);
    EXPECT_EQ(2, caps.activeTier);
    EXPECT_EQ(1, caps.shaderCaps);
    EXPECT_EQ(1 << 2, caps.suppliedVertexChannels);
    EXPECT_FLOAT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_EQ(1, caps.maxMRTs);
    EXPECT_FLOAT_EQ(1.0f, caps.depthEpsilonScale);
    EXPECT_EQ(0u, caps.rendererString.size());
    for (int format = 0; format < kCapsRenderTextureFormatCount; ++format)
    {
        EXPECT_EQ(format == 7 || format == 9 ? 1 : 0, caps.supportsRenderTextureFormat[format]) << format;
        EXPECT_EQ(1, caps.supportsBlendingOnRenderTextureFormat[format]);
        EXPECT_EQ(~uint64_t(0), caps.msaaSampleMasks[format]);
    }
    for (uint8_t supported : caps.supportsTextureFormat)
        EXPECT_EQ(0, supported);
}

TEST_F(GraphicsCapsTest, RenderingPathsNeedBitSevenTheDepthFormatAndMemory)
{
    struct Case
    {
        int memoryMB;
        int maxMRTs;
        int shaderCaps;
        uint8_t depthFormat;
        uint8_t prePass;
        uint8_t deferred;
    };
    const Case cases[] = {
        {450, 4, 1 << 7, 1, 1, 1}, {449, 4, 1 << 7, 1, 0, 0}, {450, 3, 1 << 7, 1, 1, 0},
        {450, 4, 0, 1, 0, 0},      {450, 4, 1 << 7, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        caps.maxMRTs = c.maxMRTs;
        caps.shaderCaps = c.shaderCaps;
        caps.supportsRenderTextureFormat[1] = c.depthFormat;
        caps.hasPrePassLighting = 1 - c.prePass;
        caps.hasDeferredShading = 1 - c.deferred;
        ApplyRenderingPathCaps(caps, c.memoryMB);
        EXPECT_EQ(c.prePass, caps.hasPrePassLighting) << c.memoryMB << " " << c.maxMRTs;
        EXPECT_EQ(c.deferred, caps.hasDeferredShading) << c.memoryMB << " " << c.maxMRTs;
    }
}

TEST_F(GraphicsCapsTest, FinishingRunsTheCapsCallbacksInOrder)
{
    EngineCallbacks::EventList& list = GetEngineCallbacks().graphicsCapsInitialized;
    gCallbackOrder.clear();
    list.Register(&FirstCapsCallback);
    list.Register(&SecondCapsCallback);
    FinishGraphicsCaps(caps);
    list.Unregister(&FirstCapsCallback);
    list.Unregister(&SecondCapsCallback);
    EXPECT_EQ((std::vector<int>{1, 2}), gCallbackOrder);
}

TEST_F(GraphicsCapsTest, GpuRequirementMessagesNameTheGpuAndVersion)
{
    caps.rendererString = "Test GPU";
    struct Case
    {
        int renderer;
        int contextLevel;
        int major;
        int minor;
        bool linear;
        bool sRGB;
        const char* expected;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLCore, 0, 3, 1, false, false,
         "OpenGL 3.2 is required. Your GPU (Test GPU) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLCore, 0, 3, 2, false, false, ""},
        {kGfxRendererNull, 0, 0, 0, true, false, ""},
        {kGfxRendererOpenGLCore, 0, 4, 5, true, false, "Your GPU (Test GPU) or driver doesn't support linear rendering"},
        {kGfxRendererOpenGLCore, 0, 4, 5, true, true, ""},
        {kGfxRendererOpenGLES20, 1, 1, 1, false, false,
         "OpenGL ES 2.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 1.1"},
        {kGfxRendererOpenGLES3x, 2, 0, 0, false, false, "Your GPU (Test GPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 2, 2, 0, false, false,
         "OpenGL ES 3.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES3x, 3, 3, 0, false, false,
         "OpenGL ES 3.1 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 4, 3, 1, false, false, ""},
        {kGfxRendererVulkan, 0, 0, 0, false, false, ""},
    };
    for (const Case& c : cases)
    {
        RendererDevice device(c.renderer);
        SetGfxDeviceForThread(&device);
        RegisterActiveColorSpaceQuery(c.linear ? &LinearColorSpace : nullptr);
        caps.glContextLevel = c.contextLevel;
        caps.glMajorVersion = c.major;
        caps.glMinorVersion = c.minor;
        caps.hasSRGBReadWrite = c.sRGB ? 1 : 0;
        EXPECT_STREQ(c.expected, GetGpuRequirementMessage(caps).c_str()) << c.renderer << " " << c.major;
        SetGfxDeviceForThread(nullptr);
    }
}

TEST_F(GraphicsCapsTest, FallbackChainIsFollowedUntilAFormatHasTheBit)
{
    // 10 -> 20 -> 30 -> 0.
    static const std::map<int, int> fallbacks = {{10, 20}, {20, 30}, {30, 0}, {40, 40}};
    const auto fallback = [](int format) {
        const auto found = fallbacks.find(format);
        return found != fallbacks.end() ? found->second : 0;
    };
    caps.formatCaps[30] = kFormatCapsSample;
    EXPECT_EQ(30, FindFormatAlongFallbacks(caps, 10, kFormatCapsSample, fallback));
    EXPECT_EQ(0, FindFormatAlongFallbacks(caps, 10, kFormatCapsRender, fallback));
    caps.formatCaps[10] = kFormatCapsSample;
    EXPECT_EQ(10, FindFormatAlongFallbacks(caps, 10, kFormatCapsSample, fallback));
    // A chain that loops back on itself ends.
    EXPECT_EQ(0, FindFormatAlongFallbacks(caps, 40, kFormatCapsSample, fallback));
}

TEST_F(GraphicsCapsTest, FormatQueriesReadTheFormatsOwnBitsOutsideModeOne)
{
    caps.formatCaps[5] = kFormatCapsSample | kFormatCapsBlend | (1u << 6);
    EXPECT_TRUE(IsFormatSampleable(5, 0));
    EXPECT_TRUE(IsFormatSampleable(5, 1));
    EXPECT_FALSE(IsFormatRenderable(5, 0));
    EXPECT_FALSE(IsFormatRenderable(5, 1));
    EXPECT_TRUE(IsFormatBlendable(5, 2));
    EXPECT_TRUE(IsFormatSupportedForUsage(5, 2, 0));
    EXPECT_FALSE(IsFormatSupportedForUsage(5, 1, 1));
    EXPECT_EQ(5, FindSampleableFormat(5));
    EXPECT_EQ(5, FindFormatForUsage(5, 2));
    EXPECT_EQ(0, FindRenderableFormat(5));
}

TEST_F(GraphicsCapsTest, FormatsOutsideTheTablesAnswerNothing)
{
    for (uint32_t& word : caps.formatCaps)
        word = ~0u;
    for (int format : {-1, kGraphicsFormatCapsCount, 100000})
    {
        EXPECT_EQ(0, FindSampleableFormat(format));
        EXPECT_EQ(0, FindRenderableFormat(format));
        EXPECT_EQ(0, FindFormatForUsage(format, 0));
        for (int mode : {0, 1})
        {
            EXPECT_FALSE(IsFormatSampleable(format, mode));
            EXPECT_FALSE(IsFormatRenderable(format, mode));
            EXPECT_FALSE(IsFormatBlendable(format, mode));
            EXPECT_FALSE(IsFormatSupportedForUsage(format, 0, mode));
        }
    }
    EXPECT_FALSE(IsFormatSupportedForUsage(3, 4, 1));
    EXPECT_EQ(0, FindFormatForUsage(3, -1));
}

TEST_F(GraphicsCapsTest, ScriptingFormatQueriesRefuseValuesOutsideTheEnumerations)
{
    orvix::test::LogMessageRecorder recorder;
    EXPECT_FALSE(SupportsRenderTextureFormat(28));
    EXPECT_FALSE(SupportsRenderTextureFormat(-1));
    EXPECT_FALSE(SupportsBlendingOnRenderTextureFormat(28));
    EXPECT_FALSE(SupportsTextureFormat(0));
    EXPECT_FALSE(SupportsTextureFormat(66));
    EXPECT_EQ(2u, recorder.CountContaining("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat"));
    EXPECT_EQ(1u, recorder.CountContaining(
                      "Failed SupportsBlendingOnRenderTextureFormat; format is not a valid RenderTextureFormat"));
    EXPECT_EQ(2u, recorder.CountContaining("Failed SupportsTextureFormat; format is not a valid TextureFormat"));

    EXPECT_TRUE(SupportsRenderTextureFormat(7));
    EXPECT_TRUE(SupportsBlendingOnRenderTextureFormat(9));
    EXPECT_FALSE(SupportsBlendingOnRenderTextureFormat(2));
    caps.supportsTextureFormat[65] = 1;
    EXPECT_TRUE(SupportsTextureFormat(65));
}

TEST_F(GraphicsCapsTest, ActiveTierGoesThroughTheDevice)
{
    RendererDevice device(kGfxRendererNull);
    device.SetActiveTier(1);
    EXPECT_EQ(1, caps.activeTier);
}
