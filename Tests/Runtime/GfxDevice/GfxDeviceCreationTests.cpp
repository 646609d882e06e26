#include "Runtime/GfxDevice/GfxDeviceCreation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/TextureHandleTable.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Tests/Support/CommandLineScope.h"
#include "Tests/Support/LogCapture.h"

namespace
{
constexpr char kNotBuilt17[] =
    "Forced GfxDevice 'OpenGL Core' was not built from editor, shaders will not be available\n";

class GfxDeviceCreationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetGfxDeviceOptions();
        // Other fixtures that start a device leave the step in place; a failed creation must not put it there.
        GetPlayerLoopSlotTable()[kPlayerLoopGfxDeviceUpdateSlot] = nullptr;
    }
    void TearDown() override
    {
        DestroyMainGfxDevice();
        SetRealGfxDevice(nullptr);
        SetGfxThreadingMode(0);
        ResetGfxDeviceOptions();
        SetBuildSettingsInstance(nullptr);
        GetPlayerLoopSlotTable()[kPlayerLoopGfxDeviceUpdateSlot] = nullptr;
        DestroyTextureHandleTable();
    }

    void ListRenderers(std::vector<int32_t> renderers)
    {
        for (int32_t renderer : renderers)
            build.graphicsAPIs.push_back(renderer);
        SetBuildSettingsInstance(&build);
    }

    BuildSettings build;
    orvix::test::CommandLineScope commandLine;
};

TEST(GfxDeviceRendererNameTest, NamesOnlyTheTwentyFourIdentifiers)
{
    struct Case
    {
        int32_t renderer;
        const char* name;
    };
    const Case cases[] = {
        {-1, "Unknown device type"},
        {24, "Unknown device type"},
        {1000, "Unknown device type"},
        {0, ""},
        {3, ""},
        {15, ""},
        {2, "Direct3D 11"},
        {4, "Null"},
        {8, "OpenGL ES 2"},
        {11, "OpenGL ES 3"},
        {12, "PS Vita"},
        {13, "PS4"},
        {14, "Xbox One"},
        {16, "Metal"},
        {17, "OpenGL Core"},
        {18, "Direct3D 12"},
        {19, "Nintendo 3DS"},
        {20, "Wii U"},
        {21, "Vulkan"},
        {22, "Nintendo Switch (NVN)"},
        {23, "Xbox One D3D12"},
    };
    for (const Case& test : cases)
        EXPECT_STREQ(GetGfxDeviceRendererName(test.renderer), test.name) << test.renderer;
}

TEST_F(GfxDeviceCreationTest, TheCommandLineSetsTheRequestTheRendererAndTheContextLevel)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int32_t request;
        int32_t renderer;
        int32_t level;
    };
    const Case cases[] = {
        {{}, 6, -1, 0},
        {{"-force-gfx-direct", "-force-gfx-st"}, 0, -1, 0},
        {{"-force-gfx-st", "-force-gfx-mt"}, 1, -1, 0},
        {{"-FORCE-GFX-MT"}, 2, -1, 0},
        {{"-force-gfx-jobs", "native"}, 4, -1, 0},
        {{"-force-gfx-jobs", "legacy"}, 3, -1, 0},
        {{"-force-gfx-jobs", "Native"}, 5, -1, 0},
        {{"-force-gfx-jobs"}, 5, -1, 0},
        {{"-force-gfx-st", "-force-gfx-jobs", "off"}, 2, -1, 0},
        {{"-force-glcore41", "-force-vulkan"}, 6, 21, 8},
        {{"-force-glcore32"}, 6, 17, 5},
        {{"-force-glcore45", "-force-glcore33"}, 6, 17, 6},
        {{"-force-opengl"}, 6, 17, 12},
        {{"-force-glcore"}, 6, 17, 12},
        {{"-force-vulkan"}, 6, 21, 0},
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> arguments = {"player"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        commandLine.Use(arguments);
        ResetGfxDeviceOptions();
        ParseGfxDeviceCommandLine();
        EXPECT_EQ(GetGfxThreadingRequest(), test.request);
        EXPECT_EQ(GetForcedGfxRenderer(), test.renderer);
        EXPECT_EQ(GetRequestedGLContextLevel(), test.level);
    }
}

TEST(GfxThreadingResolutionTest, RequestsBecomeModesFromTheSessionSettingsAndProcessors)
{
    PlayerSettings jobsNative;
    jobsNative.graphicsJobs = 1;
    jobsNative.graphicsJobMode = 0;
    PlayerSettings jobsLegacy;
    jobsLegacy.graphicsJobs = 1;
    jobsLegacy.graphicsJobMode = 1;
    PlayerSettings noJobs;
    noJobs.graphicsJobMode = 1;
    struct Case
    {
        const char* what;
        int32_t request;
        bool interactive;
        const PlayerSettings* settings;
        int32_t processors;
        int32_t mode;
    };
    const Case cases[] = {
        {"a batch run", 6, false, &jobsNative, 8, 1},
        {"one processor", 6, true, nullptr, 1, 0},
        {"several processors", 6, true, &noJobs, 4, 2},
        {"native graphics jobs", 6, true, &jobsNative, 1, 4},
        {"legacy graphics jobs", 6, true, &jobsLegacy, 8, 3},
        {"jobs from settings: mode 0", 5, false, &jobsNative, 8, 4},
        {"jobs from settings ignore the flag", 5, true, &noJobs, 8, 3},
        {"jobs from no settings", 5, true, nullptr, 8, 4},
        {"a mode is kept", 2, false, nullptr, 1, 2},
        {"direct is kept", 0, true, &jobsNative, 8, 0},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(ResolveGfxThreadingMode(test.request, test.interactive, test.settings, test.processors), test.mode)
            << test.what;
    }
}

TEST(GfxThreadingResolutionTest, EachRendererAdjustsTheMode)
{
    struct Case
    {
        int32_t mode;
        int32_t renderer;
        int32_t adjusted;
    };
    const Case cases[] = {
        {4, 17, 3}, {4, 21, 4}, {4, 18, 4}, {4, 19, 0}, {2, 19, 0}, {3, 19, 0}, {2, 17, 2},
        {1, 4, 1},  {4, 4, 3},  {2, 0, 0},  {2, 1, 0},  {4, 23, 4}, {2, 24, 0}, {2, -1, 0},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(AdjustThreadingModeForRenderer(test.mode, test.renderer), test.adjusted)
            << test.mode << " on " << test.renderer;
    }
}

TEST_F(GfxDeviceCreationTest, TheProbePassesTheNullRendererAndRefusesUnknownOnes)
{
    {
        orvix::test::LogCapture log;
        EXPECT_TRUE(IsRendererSupported(kGfxRendererNull, 0, nullptr));
        EXPECT_TRUE(log.Writes().empty());
    }
    for (int32_t renderer : {8, 11, 2, 0, -1, 99})
    {
        orvix::test::LogCapture log;
        EXPECT_FALSE(IsRendererSupported(renderer, 0, nullptr)) << renderer;
        EXPECT_TRUE(log.Contains("Unknown renderer " + std::to_string(renderer))) << log.Text();
    }
}

TEST_F(GfxDeviceCreationTest, AForcedNullDeviceSkipsTheBuildCheckAndFinishesTheDevice)
{
    ListRenderers({17});
    SetForcedGfxRenderer(kGfxRendererNull);
    orvix::test::LogCapture log;
    GfxDevice* device = CreateGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererNull);
    EXPECT_TRUE(log.Contains("Forcing GfxDevice: Null\n"));
    EXPECT_FALSE(log.Contains("was not built"));
    EXPECT_EQ(GetGfxDeviceForThread(), device);
    EXPECT_NE(GetTextureHandleTable(), nullptr);
    EXPECT_EQ(GetPlayerLoopSlotTable()[kPlayerLoopGfxDeviceUpdateSlot], &GfxDeviceUpdateStep);
    // The capabilities are finished: the null device's shader level is known.
    EXPECT_EQ(GetGraphicsCaps()->maxTextureSize, 4096);
}

TEST_F(GfxDeviceCreationTest, AForcedRendererTheBuildLacksGivesNullUnlessAllowed)
{
    ListRenderers({4});
    SetForcedGfxRenderer(kGfxRendererOpenGLCore);
    {
        orvix::test::LogCapture log;
        EXPECT_EQ(CreateGfxDevice(), nullptr);
        EXPECT_TRUE(log.Contains("Forcing GfxDevice: OpenGL Core\n"));
        EXPECT_TRUE(log.Contains(kNotBuilt17)) << log.Text();
        // Nothing made for the attempt stays behind.
        EXPECT_EQ(GetTextureHandleTable(), nullptr);
        EXPECT_EQ(GetPlayerLoopSlotTable()[kPlayerLoopGfxDeviceUpdateSlot], nullptr);
    }
    commandLine.Use({"player", "-force-gfx-without-build"});
    orvix::test::LogCapture log;
    // The forced renderer cannot be made here, so the build's list is tried.
    GfxDevice* device = CreateGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(log.Contains(kNotBuilt17));
    EXPECT_EQ(device->GetRenderer(), kGfxRendererNull);
}

TEST_F(GfxDeviceCreationTest, AForcedDirect3D12IsTakenOnTheStrengthOfDirect3D11)
{
    ListRenderers({2, 4});
    SetForcedGfxRenderer(18);
    orvix::test::LogCapture log;
    GfxDevice* device = CreateGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(log.Contains("Forcing GfxDevice: Direct3D 12\n"));
    EXPECT_FALSE(log.Contains("was not built")) << log.Text();
    EXPECT_EQ(device->GetRenderer(), kGfxRendererNull);
}

TEST_F(GfxDeviceCreationTest, WithoutAnyRendererThatCanBeMadeCreationFailsCleanly)
{
    for (std::vector<int32_t> list : {std::vector<int32_t>{}, std::vector<int32_t>{17, 21, 8, 11}})
    {
        build.graphicsAPIs.clear();
        ListRenderers(list);
        SetGfxThreadingMode(0);
        SetGfxThreadingRequest(kGfxThreadingModeNativeJobs);
        EXPECT_EQ(CreateGfxDevice(), nullptr);
        EXPECT_FALSE(IsGfxDeviceCreated());
        EXPECT_EQ(GetTextureHandleTable(), nullptr);
        // The fallback's attempt put the mode back as it found it.
        EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeNativeJobs);
    }
}

int gModeSeenBeforeCreation = -1;
bool gDeviceSeenBeforeCreation = true;
std::vector<int> gBeforeCreationOrder;
void FirstBeforeCreation()
{
    gModeSeenBeforeCreation = GetGfxThreadingMode();
    gDeviceSeenBeforeCreation = IsGfxDeviceCreated();
    gBeforeCreationOrder.push_back(1);
}
void SecondBeforeCreation()
{
    gBeforeCreationOrder.push_back(2);
}

TEST_F(GfxDeviceCreationTest, BeforeCreationCallbacksSeeTheResolvedModeAndNoDevice)
{
    EngineCallbacks::EventList& list = GetEngineCallbacks().beforeGfxDeviceCreation;
    list.Register(&FirstBeforeCreation);
    list.Register(&SecondBeforeCreation);
    for (GfxThreadingMode requested :
         {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded, kGfxThreadingModeLegacyJobs})
    {
        SCOPED_TRACE(int(requested));
        gBeforeCreationOrder.clear();
        gModeSeenBeforeCreation = -1;
        gDeviceSeenBeforeCreation = true;
        SetForcedGfxRenderer(kGfxRendererNull);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        SetGfxThreadingRequest(requested);
        GfxDevice* device = CreateGfxDevice();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(gModeSeenBeforeCreation, int(requested));
        EXPECT_FALSE(gDeviceSeenBeforeCreation);
        EXPECT_EQ(gBeforeCreationOrder, (std::vector<int>{1, 2}));
        // The recording client stands in front of the null device.
        EXPECT_EQ(GetGfxThreadingMode(), int(requested));
        ASSERT_NE(GetRealGfxDevice(), nullptr);
        EXPECT_NE(GetRealGfxDevice(), device);
        EXPECT_EQ(GetRealGfxDevice()->GetRenderer(), kGfxRendererNull);
        DestroyMainGfxDevice();
        SetRealGfxDevice(nullptr);
        DestroyTextureHandleTable();
    }
    list.Unregister(&FirstBeforeCreation);
    list.Unregister(&SecondBeforeCreation);
}

TEST_F(GfxDeviceCreationTest, AFailedAttemptPutsTheModeBack)
{
    SetGfxThreadingMode(kGfxThreadingModeNativeJobs);
    EXPECT_EQ(CreateGfxDeviceForRenderer(kGfxRendererOpenGLCore, 0), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeNativeJobs);
    EXPECT_EQ(CreateRealGfxDevice(99), nullptr);
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererVulkan), nullptr);
}
} // namespace
