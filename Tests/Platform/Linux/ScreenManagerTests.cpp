// The screen manager's own decisions (requests, sizes, fullscreen and the
// downscaled viewport, the cursor, preferences and callbacks) over a display
// source that reports a 1920 x 1080 desktop, without a window; and SDL's start
// and the window-event drain on SDL's "offscreen" driver.
#include "Platform/Linux/ScreenManager.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Linux/DisplayWindows.h"
#include "Platform/Linux/Displays.h"
#include "Platform/Linux/SDLStartup.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenInputCalls.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/Player/PlayerGraphicsSteps.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Tests/Platform/Linux/RendererTestDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using orvix::test::InstalledRendererDevice;
using orvix::test::LogCapture;
using orvix::test::RecordingVulkanWindowTarget;

// Clears the display variables for the test and puts them back after.
class NoDisplayEnvironment
{
public:
    NoDisplayEnvironment()
    {
        for (const char* name : kNames)
        {
            const char* value = std::getenv(name);
            m_Saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
    }
    ~NoDisplayEnvironment()
    {
        for (const Saved& saved : m_Saved)
        {
            if (saved.had)
                setenv(saved.name, saved.value.c_str(), 1);
            else
                unsetenv(saved.name);
        }
    }

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    struct Saved
    {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> m_Saved;
};

// One 1920 x 1080 desktop at 0 Hz, or a failing desktop query.
bool gDesktopQueryFails = false;
DisplaySource FakeDesktopSource()
{
    DisplaySource source;
    source.count = [] { return 1; };
    source.desktopMode = [](int32_t, int32_t& width, int32_t& height, int32_t& refreshRate) {
        if (gDesktopQueryFails)
            return false;
        width = 1920;
        height = 1080;
        refreshRate = 0;
        return true;
    };
    source.bounds = [](int32_t, DisplayBounds& bounds) {
        bounds = DisplayBounds{0, 0, 1920, 1080};
        return true;
    };
    source.name = [](int32_t) { return "fake"; };
    source.origin = [](int32_t, int32_t& x, int32_t& y) {
        x = 0;
        y = 0;
        return true;
    };
    return source;
}

struct ResizeRecord
{
    int width;
    int height;
    bool fullscreen;
};
std::vector<ResizeRecord>* gResizes = nullptr;
void RecordResize(int width, int height, bool fullscreen)
{
    if (gResizes != nullptr)
        gResizes->push_back({width, height, fullscreen});
}

// A screen manager whose desktop is the fake one, with the preference store
// and the callbacks reset around each test.
class ScreenDecisionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The player's start-up connects the screen manager to the preferences.
        InstallScreenManagerHooks();
        ResetGfxDeviceOptions();
        PlayerPrefsStore::Reset();
        gDesktopQueryFails = false;
        SetDisplaySource(FakeDesktopSource());
        gResizes = &resizes;
        GetEngineCallbacks().screenResized.Register(&RecordResize);
    }
    void TearDown() override
    {
        GetEngineCallbacks().screenResized.Unregister(&RecordResize);
        gResizes = nullptr;
        GetScreenInputCalls() = ScreenInputCalls();
        SetDisplaySource(GetSDLDisplaySource());
        ClearDisplayTable();
        PlayerPrefsStore::Reset();
        ResetGfxDeviceOptions();
    }

    // The desktop read as at start, without opening a window.
    void ReadFakeDesktop(ScreenManagerLinux& screen)
    {
        screen.SetCurrentDisplay(0);
        screen.SetCurrentDisplay(-1);
    }

    std::vector<ResizeRecord> resizes;
};

TEST_F(ScreenDecisionsTest, TheResolutionListHoldsTheTableSizesThatFitAt60Hz)
{
    const struct
    {
        int32_t maxWidth;
        int32_t maxHeight;
        size_t count;
    } cases[] = {
        {1366, 768, 19}, {640, 480, 1}, {639, 480, 0}, {100, 100, 0}, {1920, 1080, 31}, {122880, 69120, 71},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.maxWidth) + " x " + std::to_string(c.maxHeight));
        ScreenManagerLinux screen;
        screen.BuildResolutionList(c.maxWidth, c.maxHeight);
        dynamic_array<Resolution> list;
        screen.GetResolutions(list);
        ASSERT_EQ(list.size(), c.count);
        for (const Resolution& resolution : list)
        {
            EXPECT_LE(resolution.width, c.maxWidth);
            EXPECT_LE(resolution.height, c.maxHeight);
            EXPECT_EQ(resolution.refreshRate, 60);
        }
    }
    ScreenManagerLinux screen;
    screen.BuildResolutionList(1366, 768);
    dynamic_array<Resolution> list;
    screen.GetResolutions(list);
    EXPECT_EQ(list[0].width, 640);
    EXPECT_EQ(list[18].width, 1366);
    EXPECT_EQ(list[18].height, 768);
    screen.BuildResolutionList(640, 480);
    screen.GetResolutions(list);
    EXPECT_EQ(list.size(), 20u) << "the list is appended to";
}

TEST_F(ScreenDecisionsTest, ThePlayerSettingsAspectRatiosChooseWhichSizesAreOffered)
{
    PlayerSettings settings;
    std::fill(std::begin(settings.m_SupportedAspectRatios), std::end(settings.m_SupportedAspectRatios), false);
    settings.m_SupportedAspectRatios[kAspect4by3] = true;
    SetPlayerSettingsInstance(&settings);
    ScreenManagerLinux screen;
    screen.BuildResolutionList(1920, 1080);
    SetPlayerSettingsInstance(nullptr);
    dynamic_array<Resolution> list;
    screen.GetResolutions(list);
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (const Resolution& resolution : list)
        sizes.emplace_back(resolution.width, resolution.height);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{640, 480},  {800, 600},  {960, 720}, {1024, 768},
                                                               {1152, 864}, {1280, 960}, {1400, 1050}};
    EXPECT_EQ(sizes, expected);
}

TEST_F(ScreenDecisionsTest, TheClosestResolutionIsTheSmallestSumOfDifferencesFirstOnATie)
{
    dynamic_array<Resolution> list;
    for (const Resolution& resolution : {Resolution{800, 600, 60}, Resolution{1024, 768, 60},
                                         Resolution{1280, 720, 60}, Resolution{1024, 768, 60}})
        list.push_back(resolution);
    const struct
    {
        int32_t width;
        int32_t height;
        int32_t index;
    } cases[] = {{800, 600, 0}, {1000, 700, 1}, {1280, 800, 2}, {1152, 744, 1}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ScreenManager::FindClosestResolution(list, c.width, c.height), c.index)
            << c.width << " x " << c.height;
    EXPECT_EQ(ScreenManager::FindClosestResolution(dynamic_array<Resolution>(), 10, 10), -1);
}

TEST_F(ScreenDecisionsTest, TheHeadlessScreenIs640By480AndTellsTheCallbacks)
{
    ScreenManagerLinux screen;
    ASSERT_TRUE(screen.InitializeHeadless());
    EXPECT_EQ(screen.GetWindow(), nullptr);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 480);
    EXPECT_FALSE(screen.IsFullscreen());
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].width, 640);
    EXPECT_EQ(resizes[0].height, 480);
    EXPECT_FALSE(resizes[0].fullscreen);
}

TEST_F(ScreenDecisionsTest, AWindowedResolutionChangeStoresThePreferencesAndTellsTheCallbacks)
{
    ScreenManagerLinux screen;
    LogCapture log;
    ASSERT_TRUE(screen.SetResolutionImmediate(800, 600, false, 0));
    EXPECT_TRUE(log.Contains("requesting resize 800 x 600\n")) << log.Text();
    EXPECT_TRUE(log.Contains("resizing window to 800 x 600\n")) << log.Text();
    EXPECT_EQ(screen.GetWidth(), 800);
    EXPECT_EQ(screen.GetHeight(), 600);
    EXPECT_EQ(screen.GetWindowWidth(), 800);
    EXPECT_FALSE(screen.IsFullscreen());
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Resolution Width", 0), 800);
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Resolution Height", 0), 600);
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Is Fullscreen mode", 9), 0);
    EXPECT_EQ(PlayerPrefsStore::GetInt("OrvixSelectMonitor", 9), -1);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].width, 800);
    EXPECT_EQ(resizes[0].height, 600);
    EXPECT_FALSE(resizes[0].fullscreen);
}

TEST_F(ScreenDecisionsTest, InBatchModeOrWithoutGraphicsAResolutionChangeIsRefused)
{
    ScreenManagerLinux screen;
    ASSERT_TRUE(screen.InitializeHeadless());
    resizes.clear();
    SetForcedGfxRenderer(kGfxRendererNull);
    LogCapture log;
    EXPECT_FALSE(screen.SetResolutionImmediate(800, 600, false, 0));
    EXPECT_EQ(log.Text(), "requesting resize 800 x 600\n");
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_TRUE(resizes.empty());
    EXPECT_FALSE(PlayerPrefsStore::HasKey("Screenmanager Resolution Width"));
}

TEST_F(ScreenDecisionsTest, PendingRequestsAreAppliedOnceAndTheLastOneWins)
{
    ScreenManagerLinux screen;
    ASSERT_TRUE(screen.InitializeHeadless());
    EXPECT_FALSE(screen.ApplyRequestedResolution()) << "nothing pending";
    screen.RequestResolution(800, 600, false, 0);
    screen.RequestResolution(1024, 768, false, 0);
    LogCapture log;
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_TRUE(log.Contains("requesting resize 1024 x 768\n")) << log.Text();
    EXPECT_FALSE(log.Contains("800 x 600")) << log.Text();
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedFullscreen(), -1);
    EXPECT_FALSE(screen.ApplyRequestedResolution());
}

TEST_F(ScreenDecisionsTest, TheScriptsFullscreenSetterRecordsOnlyAChange)
{
    ScreenManagerLinux screen;
    ReadFakeDesktop(screen);
    ASSERT_TRUE(screen.SetResolutionImmediate(-1, -1, true, 0));
    ASSERT_TRUE(screen.IsFullscreen());
    screen.SetFullscreenFromScript(true);
    EXPECT_EQ(screen.GetRequestedFullscreen(), -1) << "already fullscreen, nothing pending";
    screen.SetFullscreenFromScript(false);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 0);
    screen.SetFullscreenFromScript(false);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 0);
    screen.SetFullscreenFromScript(true);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 1) << "the pending value is compared";
    // The missing values come from the current state.
    LogCapture log;
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_TRUE(log.Contains("requesting resize 1920 x 1080\n")) << log.Text();
}

TEST_F(ScreenDecisionsTest, ReapplyingTheResolutionQueuesTheCurrentState)
{
    ScreenManagerLinux screen;
    ASSERT_TRUE(screen.InitializeHeadless());
    screen.ReapplyResolution();
    EXPECT_EQ(screen.GetRequestedWidth(), 640);
    EXPECT_EQ(screen.GetRequestedHeight(), 480);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 0);
}

TEST_F(ScreenDecisionsTest, ADownscaledFullscreenOnOpenGLCoreRendersSmallerThanTheWindow)
{
    InstalledRendererDevice gl(kGfxRendererOpenGLCore);
    ScreenManagerLinux screen;
    ReadFakeDesktop(screen);
    {
        LogCapture log;
        ASSERT_TRUE(screen.SetResolutionImmediate(1280, 720, true, 0));
        EXPECT_TRUE(log.Contains("requesting fullscreen 1280 x 720 at 0 Hz\n")) << log.Text();
        EXPECT_TRUE(log.Contains("Setting up downscaled viewport at 1280 x 720\n")) << log.Text();
    }
    EXPECT_EQ(screen.GetWidth(), 1280);
    EXPECT_EQ(screen.GetHeight(), 720);
    EXPECT_EQ(screen.GetWindowWidth(), 1920);
    EXPECT_EQ(screen.GetWindowHeight(), 1080);
    EXPECT_TRUE(screen.HasDownscaledViewport());
    EXPECT_FALSE(screen.IsUsingNativeResolution());
    ASSERT_FALSE(gl.device.colorFormats.empty());
    EXPECT_EQ(gl.device.colorFormats.back(), 2048) << "gamma colour space";
    ASSERT_FALSE(resizes.empty());
    EXPECT_EQ(resizes.back().width, 1280);
    EXPECT_TRUE(resizes.back().fullscreen);
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Is Fullscreen mode", 0), 1);

    const struct
    {
        const char* name;
        int32_t width;
        int32_t height;
        const char* logged;
        bool viewportRemade;
    } events[] = {
        {"the window's own size", 1920, 1080, "", false},
        {"the render size", 1280, 720,
         "Changing real window size to 1280 x 720\n"
         "Ignoring window size change to 1280x720 : waiting for fullscreen at 1280x720\n",
         false},
        {"larger than the render size", 2560, 1440, "Changing real window size to 2560 x 1440\n", true},
    };
    for (const auto& event : events)
    {
        SCOPED_TRACE(event.name);
        const size_t formatsBefore = gl.device.colorFormats.size();
        LogCapture log;
        screen.OnWindowResized(event.width, event.height);
        EXPECT_EQ(log.Text().rfind(event.logged, 0), 0u) << log.Text();
        EXPECT_EQ(gl.device.colorFormats.size() > formatsBefore, event.viewportRemade);
        EXPECT_EQ(screen.GetWidth(), 1280);
        EXPECT_TRUE(screen.HasDownscaledViewport());
    }
    EXPECT_EQ(screen.GetWindowWidth(), 2560);
}

TEST_F(ScreenDecisionsTest, AFullscreenRequestAtOrAboveTheDesktopInOneDimensionIsNative)
{
    const struct
    {
        int32_t width;
        int32_t height;
    } cases[] = {{1920, 1080}, {1920, 600}, {800, 1080}, {2560, 1440}, {-1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        InstalledRendererDevice gl(kGfxRendererOpenGLCore);
        ScreenManagerLinux screen;
        ReadFakeDesktop(screen);
        LogCapture log;
        ASSERT_TRUE(screen.SetResolutionImmediate(c.width, c.height, true, 0));
        EXPECT_TRUE(log.Contains("Using native desktop resolution 1920 x 1080\n")) << log.Text();
        EXPECT_FALSE(log.Contains("downscaled viewport")) << log.Text();
        EXPECT_TRUE(screen.IsUsingNativeResolution());
        EXPECT_FALSE(screen.HasDownscaledViewport());
        EXPECT_EQ(screen.GetWidth(), 1920);
        EXPECT_EQ(screen.GetHeight(), 1080);
    }
}

TEST_F(ScreenDecisionsTest, GoingBackToAWindowReleasesTheDownscaledViewport)
{
    InstalledRendererDevice gl(kGfxRendererOpenGLCore);
    ScreenManagerLinux screen;
    ReadFakeDesktop(screen);
    const int32_t backBufferWidth = gl.device.GetBackBufferColorSurface()->width;
    ASSERT_NE(backBufferWidth, 1280);
    ASSERT_TRUE(screen.SetResolutionImmediate(1280, 720, true, 0));
    EXPECT_EQ(gl.device.GetBackBufferColorSurface()->width, 1280) << "the off-screen surface is the back buffer";
    EXPECT_EQ(gl.device.GetBackBufferDepthSurface()->height, 720);
    ASSERT_TRUE(screen.SetResolutionImmediate(1024, 768, false, 0));
    EXPECT_FALSE(screen.HasDownscaledViewport());
    EXPECT_EQ(gl.device.GetBackBufferColorSurface()->width, backBufferWidth) << "the real back buffer is back";
    EXPECT_EQ(gl.device.destroyedSurfaces, 2) << "colour and depth";
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetWindowWidth(), 1024);
    const GfxDevice::BackBufferSize& recorded = gl.device.GetBackBufferSize();
    EXPECT_EQ(recorded.width, 1024);
    EXPECT_EQ(recorded.height, 768);
    EXPECT_EQ(recorded.colorBytes, 4);
    EXPECT_EQ(recorded.depthBytes, 4);
    EXPECT_EQ(recorded.stencilBytes, 4);
}

TEST_F(ScreenDecisionsTest, VulkanRebuildsItsSwapChainForTheWindowAndRenderSizes)
{
    InstalledRendererDevice vulkan(kGfxRendererVulkan);
    RecordingVulkanWindowTarget target;
    ScreenManagerLinux screen;
    ReadFakeDesktop(screen);
    ASSERT_TRUE(screen.SetResolutionImmediate(1280, 720, true, 0));
    EXPECT_FALSE(screen.HasDownscaledViewport()) << "only OpenGL core downscales";
    ASSERT_EQ(target.rebuilds.size(), 1u);
    const VulkanSwapChainRequest& request = target.rebuilds[0];
    EXPECT_EQ(request.windowWidth, 1920);
    EXPECT_EQ(request.windowHeight, 1080);
    EXPECT_EQ(request.renderWidth, 1280);
    EXPECT_EQ(request.renderHeight, 720);
    EXPECT_TRUE(request.fullscreen);
    EXPECT_EQ(request.reserved, 0);
    screen.OnWindowResized(2560, 1440);
    ASSERT_EQ(target.rebuilds.size(), 2u);
    EXPECT_EQ(target.rebuilds[1].windowWidth, 2560);
    EXPECT_EQ(target.rebuilds[1].renderWidth, 1280);
}

TEST_F(ScreenDecisionsTest, AFailingDesktopQueryLeavesTheDesktopFields)
{
    ScreenManagerLinux screen;
    ReadFakeDesktop(screen);
    gDesktopQueryFails = true;
    LogCapture log;
    screen.SetCurrentDisplay(1);
    EXPECT_EQ(log.Text(), "Desktop is 1920 x 1080 @ 0 Hz\n");
    EXPECT_EQ(screen.GetCurrentResolution().width, 1920);
}

TEST_F(ScreenDecisionsTest, SelectingTheCurrentDisplayAgainWritesNoPreference)
{
    ScreenManagerLinux screen;
    {
        LogCapture log;
        screen.SetCurrentDisplay(-1);
        EXPECT_EQ(log.Text(), "");
        EXPECT_FALSE(PlayerPrefsStore::HasKey("OrvixSelectMonitor"));
    }
    LogCapture log;
    screen.SetCurrentDisplay(0);
    EXPECT_EQ(log.Text(), "Desktop is 1920 x 1080 @ 0 Hz\n");
    EXPECT_EQ(PlayerPrefsStore::GetInt("OrvixSelectMonitor", -5), 0);
    dynamic_array<Resolution> list;
    screen.GetResolutions(list);
    EXPECT_EQ(list.size(), 31u) << "rebuilt for the new desktop";
    EXPECT_EQ(screen.GetDisplayIndex(), 0);
}

bool gMouseKnown = true;
float gMouseX = 0.0f;
float gMouseY = 0.0f;
bool FakeMousePosition(float& x, float& y)
{
    x = gMouseX;
    y = gMouseY;
    return gMouseKnown;
}

TEST_F(ScreenDecisionsTest, AWindowedGameHidesTheCursorOnlyWhileThePointerIsInside)
{
    GetScreenInputCalls().getMousePosition = &FakeMousePosition;
    ScreenManagerLinux screen;
    ASSERT_TRUE(screen.InitializeHeadless());
    const int32_t start = GetSDLCursorShownCallCount();
    gMouseX = 700.0f;
    gMouseY = 10.0f;
    screen.SetCursorVisible(false);
    screen.UpdateCursorOverWindow();
    EXPECT_FALSE(screen.GetCursorVisible()) << "the request is kept";
    EXPECT_TRUE(screen.IsCursorVisibleApplied()) << "the pointer is outside";
    EXPECT_EQ(GetSDLCursorShownCallCount() - start, 0);

    const struct
    {
        float x;
        float y;
        bool inside;
    } moves[] = {{10.0f, 10.0f, true}, {639.5f, 479.5f, true}, {640.0f, 10.0f, false}, {-0.5f, 10.0f, false},
                 {0.0f, 0.0f, true}};
    int32_t expectedCalls = 0;
    bool shown = true;
    for (const auto& move : moves)
    {
        gMouseX = move.x;
        gMouseY = move.y;
        screen.UpdateCursorOverWindow();
        EXPECT_EQ(screen.IsCursorOverWindow(), move.inside) << move.x << ", " << move.y;
        EXPECT_EQ(screen.IsCursorVisibleApplied(), !move.inside);
        if (shown == move.inside)
            ++expectedCalls;
        shown = !move.inside;
        EXPECT_EQ(GetSDLCursorShownCallCount() - start, expectedCalls) << "one SDL call per change";
    }
    gMouseKnown = false;
    screen.UpdateCursorOverWindow();
    EXPECT_TRUE(screen.IsCursorOverWindow()) << "without a position nothing changes";
    gMouseKnown = true;
}

TEST_F(ScreenDecisionsTest, LosingTheFocusUnlocksTheCursorAndRegainingItDoesNotRelock)
{
    GetScreenInputCalls().getMousePosition = &FakeMousePosition;
    ScreenManagerLinux screen;
    ASSERT_TRUE(screen.InitializeHeadless());
    screen.SetCursorLock(1);
    EXPECT_EQ(screen.GetCursorLock(), 1);
    screen.SetFocus(false);
    EXPECT_EQ(screen.GetCursorLock(), 0);
    EXPECT_FALSE(screen.HasFocus());
    screen.SetCursorLock(1);
    EXPECT_EQ(screen.GetCursorLock(), 0) << "no lock without the focus";
    screen.SetFocus(true);
    EXPECT_EQ(screen.GetCursorLock(), 0);
}

TEST_F(ScreenDecisionsTest, ForbiddingTheCursorLockLetsGoOfItAndRefusesLocksUntilAllowedAgain)
{
    ScreenManagerLinux screen;
    ASSERT_TRUE(screen.InitializeHeadless());
    EXPECT_TRUE(screen.GetAllowCursorLock());
    screen.SetCursorLock(2);
    EXPECT_EQ(screen.GetCursorLock(), 2);
    screen.SetAllowCursorLock(false);
    EXPECT_EQ(screen.GetCursorLock(), 0);
    screen.SetCursorLock(1);
    EXPECT_EQ(screen.GetCursorLock(), 0) << "no lock while forbidden";
    // Allowing again does not bring back the lock that was let go.
    screen.SetAllowCursorLock(true);
    EXPECT_EQ(screen.GetCursorLock(), 0);
    screen.SetCursorLock(1);
    EXPECT_EQ(screen.GetCursorLock(), 1);
    // Forbidden with the focus gone: both must come back before a lock holds.
    screen.SetFocus(false);
    screen.SetAllowCursorLock(false);
    screen.SetFocus(true);
    screen.SetCursorLock(1);
    EXPECT_EQ(screen.GetCursorLock(), 0);
    screen.SetAllowCursorLock(true);
    screen.SetCursorLock(1);
    EXPECT_EQ(screen.GetCursorLock(), 1);
}

TEST_F(ScreenDecisionsTest, WhileLockedThePerFrameUpdateTurnsTheRequestedVisibilityOff)
{
    GetScreenInputCalls().getMousePosition = &FakeMousePosition;
    ScreenManagerLinux screen;
    ASSERT_TRUE(screen.InitializeHeadless());
    gMouseX = 10.0f;
    gMouseY = 10.0f;
    screen.SetCursorLock(1);
    ASSERT_TRUE(screen.GetCursorVisible());
    screen.UpdateCursorOverWindow();
    EXPECT_FALSE(screen.GetCursorVisible());
    screen.SetCursorLock(0);
    screen.UpdateCursorOverWindow();
    EXPECT_FALSE(screen.GetCursorVisible()) << "until a script sets it again";
    screen.SetCursorVisible(true);
    EXPECT_TRUE(screen.GetCursorVisible());
}

TEST_F(ScreenDecisionsTest, WindowPositionsScaleToRenderingPixels)
{
    InstalledRendererDevice gl(kGfxRendererOpenGLCore);
    ScreenManagerLinux screen;
    ReadFakeDesktop(screen);
    ASSERT_TRUE(screen.SetResolutionImmediate(960, 540, true, 0));
    const Vector2f position = screen.WindowToRenderPosition(Vector2f(1920.0f, 540.0f));
    EXPECT_FLOAT_EQ(position.x, 960.0f);
    EXPECT_FLOAT_EQ(position.y, 270.0f);
    float width = 0.0f;
    float height = 0.0f;
    screen.GetTargetDisplaySize(0, width, height);
    EXPECT_EQ(width, 960.0f);
    EXPECT_EQ(height, 540.0f);
    const Rectf safe = screen.GetSafeArea();
    EXPECT_EQ(safe.width, 960.0f);
    EXPECT_EQ(safe.height, 540.0f);
}

TEST_F(ScreenDecisionsTest, TheBaseDefaultsAndOrientationBits)
{
    ScreenManagerLinux screen;
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    EXPECT_TRUE(screen.HasApplicationFocus());
    EXPECT_EQ(screen.GetScreenOrientation(), 1);
    screen.SetOrientationEnabled(0x5, true);
    screen.SetOrientationEnabled(0x4, false);
    EXPECT_EQ(screen.GetEnabledOrientations(), 0x1u);
    screen.RequestOrientation(3);
    EXPECT_EQ(screen.GetRequestedOrientation(), 3);
    EXPECT_FALSE(screen.ReleaseDownscaledViewport()) << "no device";
}

struct RecordedTarget
{
    SDL_Window* window;
    int32_t width;
    int32_t height;
};

class TargetRecorder : public VulkanWindowTarget
{
public:
    bool RebuildSwapChain(const VulkanSwapChainRequest&, VulkanSwapChainResult&) override { return true; }
    bool CreateMainWindowTarget(SDL_Window* window, int32_t width, int32_t height) override
    {
        targets.push_back({window, width, height});
        return true;
    }
    std::vector<RecordedTarget> targets;
};

TEST_F(ScreenDecisionsTest, TheMainWindowTargetTakesTheScreensCurrentSize)
{
    TargetRecorder device;
    EXPECT_FALSE(CreateMainWindowTarget(device)) << "no screen manager";
    CreateScreenManager();
    ASSERT_TRUE(GetScreenManager().SetResolutionImmediate(1024, 600, false, 0));
    EXPECT_TRUE(CreateMainWindowTarget(device));
    ASSERT_EQ(device.targets.size(), 1u);
    EXPECT_EQ(device.targets[0].width, 1024);
    EXPECT_EQ(device.targets[0].height, 600);
    ReleaseScreenManager();
}

TEST(ScreenManagerInstanceTest, TheOneManagerExistsBetweenItsCreationAndRelease)
{
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    CreateScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    ScreenManagerLinux* first = GetScreenManagerPtr();
    CreateScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), first) << "one screen manager";
    EXPECT_EQ(&GetScreenManager(), first);
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
}

class SDLStartTest : public ::testing::Test
{
protected:
    SDLStartTest() { m_StartFailed = !InitSDL(); }
    ~SDLStartTest() override { ShutdownSDL(); }

    NoDisplayEnvironment m_Environment;
    bool m_StartFailed = true;
};

TEST_F(SDLStartTest, WithoutADisplaySDLStartsOnTheOffscreenDriver)
{
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    EXPECT_TRUE(IsSDLVideoStarted());
    ASSERT_NE(SDL_GetCurrentVideoDriver(), nullptr);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    EXPECT_NE(SDL_WasInit(SDL_INIT_TIMER), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    ShutdownSDL();
    EXPECT_FALSE(IsSDLVideoStarted());
}

struct EventTally
{
    int quits = 0;
    std::vector<bool> focus;
};
EventTally* gTally = nullptr;

// The pump's calls into the player, counted; reset when the tally goes.
class TallyCalls
{
public:
    explicit TallyCalls(EventTally& tally)
    {
        gTally = &tally;
        SDLEventPumpCalls& calls = GetSDLEventPumpCalls();
        calls.requestQuit = [] { ++gTally->quits; };
        calls.focusChanged = [](bool focused) { gTally->focus.push_back(focused); };
    }
    ~TallyCalls()
    {
        GetSDLEventPumpCalls() = SDLEventPumpCalls();
        gTally = nullptr;
    }
};

TEST_F(SDLStartTest, TheEventPumpTurnsQuitCloseAndFocusIntoThePlayersCalls)
{
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    EventTally tally;
    TallyCalls calls(tally);
    ProcessSDLEvents(); // whatever the window system queued at start
    tally = EventTally();

    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    const Uint8 windowEvents[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_CLOSE,
                                  SDL_WINDOWEVENT_MOVED};
    for (Uint8 which : windowEvents)
    {
        SDL_Event windowEvent{};
        windowEvent.type = SDL_WINDOWEVENT;
        windowEvent.window.event = which;
        ASSERT_EQ(SDL_PushEvent(&windowEvent), 1);
    }
    ProcessSDLEvents();
    EXPECT_EQ(tally.quits, 2) << "the quit event and the window close";
    EXPECT_EQ(tally.focus, (std::vector<bool>{false, true}));

    tally = EventTally();
    ProcessSDLEvents();
    EXPECT_EQ(tally.quits, 0) << "the queue was drained";
}

TEST(WindowEventsTest, WithoutVideoNothingIsDrainedOrReported)
{
    ASSERT_FALSE(IsSDLVideoStarted());
    EventTally tally;
    TallyCalls calls(tally);
    ProcessSDLEvents();
    EXPECT_EQ(tally.quits, 0);
}
} // namespace
