// The display table over monitor layouts a virtual X server cannot show,
// given through the display source.
#include "Platform/Linux/Displays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Platform/Linux/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/Player/PlayerGraphicsSteps.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Tests/Platform/Linux/RendererTestDevice.h"
#include "Tests/Support/FakeManagedCalls.h"
#include "Tests/Support/LogCapture.h"

namespace
{
struct FakeMonitor
{
    DisplayBounds bounds;
    int32_t refreshRate;
    std::string name;
    bool modeFails;
};
std::vector<FakeMonitor> gMonitors;

DisplaySource FakeMonitorSource()
{
    DisplaySource source;
    source.count = [] { return static_cast<int32_t>(gMonitors.size()); };
    source.desktopMode = [](int32_t display, int32_t& width, int32_t& height, int32_t& refreshRate) {
        const FakeMonitor& monitor = gMonitors.at(static_cast<size_t>(display));
        if (monitor.modeFails)
            return false;
        width = monitor.bounds.width;
        height = monitor.bounds.height;
        refreshRate = monitor.refreshRate;
        return true;
    };
    source.bounds = [](int32_t display, DisplayBounds& bounds) {
        bounds = gMonitors.at(static_cast<size_t>(display)).bounds;
        return true;
    };
    source.name = [](int32_t display) { return gMonitors.at(static_cast<size_t>(display)).name.c_str(); };
    source.origin = [](int32_t display, int32_t& x, int32_t& y) {
        x = gMonitors.at(static_cast<size_t>(display)).bounds.x;
        y = gMonitors.at(static_cast<size_t>(display)).bounds.y;
        return true;
    };
    return source;
}

class DisplayTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The player's start-up connects the screen manager to the preferences.
        InstallScreenManagerHooks();
        ResetGfxDeviceOptions();
        PlayerPrefsStore::Reset();
        gMonitors.clear();
        SetDisplaySource(FakeMonitorSource());
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        SetDisplaySource(GetSDLDisplaySource());
        ClearDisplayTable();
        gMonitors.clear();
        PlayerPrefsStore::Reset();
        ResetGfxDeviceOptions();
    }
};

TEST_F(DisplayTableTest, TwoMonitorsGiveTwoRecordsWithTheSecondBesideTheFirst)
{
    gMonitors = {{{0, 0, 1920, 1080}, 60, "Left", false}, {{1920, 0, 1280, 1024}, 75, "Right", false}};
    ASSERT_TRUE(EnumerateDisplays());
    ASSERT_EQ(GetDisplayCount(), 2);
    const DisplayInfo* first = GetDisplayInfo(0);
    const DisplayInfo* second = GetDisplayInfo(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->primary);
    EXPECT_TRUE(first->active);
    EXPECT_TRUE(first->connected);
    EXPECT_EQ(first->systemWidth, 1920);
    EXPECT_EQ(second->index, 1);
    EXPECT_EQ(second->deviceIndex, 1);
    EXPECT_EQ(second->originX, 1920);
    EXPECT_EQ(second->originY, 0);
    EXPECT_EQ(second->renderingX, 1920);
    EXPECT_EQ(second->systemWidth, 1280);
    EXPECT_EQ(second->systemHeight, 1024);
    EXPECT_EQ(second->renderingWidth, 1280);
    EXPECT_EQ(second->renderingHeight, 1024);
    EXPECT_EQ(second->refreshRate, 75);
    EXPECT_STREQ(second->name, "Right");
    EXPECT_FALSE(second->primary);
    EXPECT_FALSE(second->active);
    EXPECT_TRUE(second->connected);
    EXPECT_TRUE(IsDisplayActive(0));
    EXPECT_FALSE(IsDisplayActive(1));
}

TEST_F(DisplayTableTest, AtMostEightDisplaysAreRecordedAndNamesKeep31Characters)
{
    const std::string longName(40, 'n');
    for (int i = 0; i < 10; ++i)
        gMonitors.push_back({{i * 100, 0, 100, 100}, 60, longName, false});
    ASSERT_TRUE(EnumerateDisplays());
    EXPECT_EQ(GetDisplayCount(), 8);
    EXPECT_NE(GetDisplayInfo(7), nullptr);
    EXPECT_EQ(GetDisplayInfo(8), nullptr);
    EXPECT_EQ(std::string(GetDisplayInfo(0)->name), std::string(31, 'n'));
}

TEST_F(DisplayTableTest, AFailingDesktopModeLeavesTheRefreshRateAtZero)
{
    gMonitors = {{{0, 0, 800, 600}, 60, "A", true}};
    ASSERT_TRUE(EnumerateDisplays());
    EXPECT_EQ(GetDisplayInfo(0)->refreshRate, 0);
    EXPECT_EQ(GetDisplayInfo(0)->systemWidth, 800);
}

TEST_F(DisplayTableTest, WithoutAnyDisplayTheFirstRecordStillCountsAsActive)
{
    ASSERT_TRUE(EnumerateDisplays());
    EXPECT_EQ(GetDisplayCount(), 0);
    EXPECT_TRUE(IsDisplayActive(0));
    EXPECT_EQ(GetDisplayInfo(0), nullptr);
}

TEST_F(DisplayTableTest, TheForcedNullDeviceLeavesTheTableEmpty)
{
    gMonitors = {{{0, 0, 800, 600}, 60, "A", false}};
    SetForcedGfxRenderer(kGfxRendererNull);
    EXPECT_FALSE(EnumerateDisplays());
    EXPECT_EQ(GetDisplayCount(), 0);
}

TEST_F(DisplayTableTest, IndicesOutsideTheTableAnswerNullFalseOrLeaveTheOutputs)
{
    gMonitors = {{{0, 0, 1920, 1080}, 60, "Left", false}, {{1920, 0, 1280, 1024}, 75, "Right", false}};
    ASSERT_TRUE(EnumerateDisplays());
    for (int32_t index : {-1, -8, 2, 8, 100})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetDisplayInfo(index), nullptr);
        EXPECT_FALSE(IsDisplayActive(index));
        EXPECT_FALSE(ActivateDisplay(index));
        int32_t width = -7;
        int32_t height = -9;
        GetDisplaySystemSize(index, width, height);
        GetDisplayRenderingSize(index, width, height);
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -9);
    }
    int32_t width = 0;
    int32_t height = 0;
    GetDisplaySystemSize(1, width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
}

TEST_F(DisplayTableTest, TheFixedAnswersOfTheDisplayQueries)
{
    int32_t x = 5;
    int32_t y = 6;
    EXPECT_EQ(RelativeMouseAt(300.0f, 200.0f, x, y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(GetMainDisplayIndex(), 0);
    EXPECT_FALSE(SetDisplayParams(0, 10, 10, 0, 0));
}

TEST_F(DisplayTableTest, ActivatingADisplaySwitchesTheMainWindowToFullscreenOnce)
{
    gMonitors = {{{0, 0, 1920, 1080}, 60, "Left", false}, {{1920, 0, 1280, 1024}, 75, "Right", false}};
    ASSERT_TRUE(EnumerateDisplays());
    orvix::test::InstalledRendererDevice gl(kGfxRendererOpenGLCore);
    CreateScreenManager();
    ScreenManagerLinux& screen = GetScreenManager();
    screen.SetCurrentDisplay(0);
    ASSERT_TRUE(screen.SetResolutionImmediate(800, 600, false, 0));
    EXPECT_FALSE(IsDisplayActive(1));
    {
        orvix::test::LogCapture log;
        EXPECT_TRUE(ActivateDisplay(1));
        EXPECT_TRUE(log.Contains("requesting resize 1920 x 1080\n")) << log.Text();
    }
    EXPECT_EQ(gl.device.activatedDisplays, (std::vector<int32_t>{1})) << "the device opens its window";
    EXPECT_TRUE(IsDisplayActive(1)) << "the device's answer";
    EXPECT_TRUE(screen.IsFullscreen());
    EXPECT_TRUE(screen.AreDisplaysActivated());
    orvix::test::LogCapture log;
    EXPECT_TRUE(ActivateDisplay(1));
    EXPECT_TRUE(ActivateDisplay(0));
    EXPECT_FALSE(log.Contains("requesting resize")) << "the switch happens once";
    // From then on window resizes and display moves are ignored.
    screen.OnWindowResized(640, 480);
    screen.SetCurrentDisplay(1);
    EXPECT_EQ(screen.GetWindowWidth(), 1920);
    EXPECT_EQ(screen.GetDisplayIndex(), 0);
    float width = 0.0f;
    float height = 0.0f;
    screen.GetTargetDisplaySize(1, width, height);
    EXPECT_EQ(width, 1280.0f);
    EXPECT_EQ(height, 1024.0f);
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
    GetDisplayRenderingSize(0, renderingWidth, renderingHeight);
    EXPECT_EQ(renderingWidth, 1920) << "display 0 is the screen";
}
// Managed arrays laid out as the runtime lays them out, kept for the test.
std::deque<std::vector<unsigned char>> gArrays;
ManagedArrayRef NewFakeArray(ScriptingClass*, int elementSize, int length)
{
    gArrays.emplace_back(sizeof(ScriptingArray) + static_cast<size_t>(elementSize) * static_cast<size_t>(length));
    auto* array = reinterpret_cast<ScriptingArray*>(gArrays.back().data());
    array->maxLength = static_cast<uintptr_t>(length);
    return array;
}

MonoMethod* gRecreateDisplayList = nullptr;
void FillDisplayMethods(CoreManagedClasses& table)
{
    table.displayRecreateDisplayList = reinterpret_cast<ScriptingMethod*>(gRecreateDisplayList);
}

TEST_F(DisplayTableTest, PublishingTheDisplayListPassesTheIndicesAsIntPtrs)
{
    for (int i = 0; i < 3; ++i)
        gMonitors.push_back({{i * 800, 0, 800, 600}, 60, "M", false});
    ASSERT_TRUE(EnumerateDisplays());
    orvix::test::FakeManagedCalls calls;
    gRecreateDisplayList =
        orvix::test::FakeManagedCalls::StaticMethod("OrvixEngine.CoreModule.dll", "OrvixEngine", "Display",
                                                    "RecreateDisplayList");
    SetCoreManagedClassesFiller(&FillDisplayMethods);
    FillCoreManagedClasses();
    SetManagedArrayCreator(&NewFakeArray);
    PublishDisplayList();
    SetManagedArrayCreator(nullptr);
    SetCoreManagedClassesFiller(nullptr);
    ASSERT_EQ(calls.invocations.size(), 1u);
    const orvix::test::FakeManagedInvocation& call = calls.invocations[0];
    EXPECT_EQ(call.className, "Display");
    EXPECT_EQ(call.method, "RecreateDisplayList");
    ASSERT_FALSE(call.arguments.empty());
    auto* list = static_cast<ScriptingArray*>(call.Reference(0));
    ASSERT_EQ(GetManagedArrayLength(list), 3);
    for (int i = 0; i < 3; ++i)
    {
        intptr_t value = -1;
        std::memcpy(&value, ManagedArrayElementAddress(list, i, sizeof(void*)), sizeof(value));
        EXPECT_EQ(value, i);
    }
    gArrays.clear();
}

TEST_F(DisplayTableTest, WithoutARuntimeNoListIsPublished)
{
    gMonitors = {{{0, 0, 800, 600}, 60, "M", false}};
    ASSERT_TRUE(EnumerateDisplays());
    orvix::test::FakeManagedCalls calls;
    PublishDisplayList();
    EXPECT_TRUE(calls.invocations.empty());
}
} // namespace
