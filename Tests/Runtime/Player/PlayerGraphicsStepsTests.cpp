// The screen and graphics steps of the start-up with recording fakes for the
// dialog, the window, the renderer probe and the device: what they are asked,
// in what order, and how the start-up ends when one of them says no.
#include "Runtime/Player/PlayerGraphicsSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/PlayerStartupOptions.h"
#include "Tests/Runtime/Player/TemporaryHome.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// What the fakes answer and what they were asked.
struct FakeWorld
{
    std::vector<std::string> calls;
    std::set<int32_t> supportedRenderers;
    std::vector<int32_t> triedRenderers;
    bool screenInitializes = true;
    bool startupResolutionApplies = true;
    bool engineGraphicsInitializes = true;
    int32_t deviceRenderer = kNullRenderer;
    int32_t deviceMaximumVSyncCount = 4;
    int32_t qualityVSyncCount = 1;
    int32_t appliedVSyncCount = -1;
    int32_t forcedRendererAtGraphics = -100;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    bool screenFullScreen = false;
};

FakeWorld* gWorld = nullptr;

SDL_Window* FakeWindow()
{
    static int window;
    return reinterpret_cast<SDL_Window*>(&window);
}

void Record(const std::string& call)
{
    gWorld->calls.push_back(call);
}

PlayerGraphicsStepCalls RecordingCalls()
{
    PlayerGraphicsStepCalls calls;
    calls.announceStep = [](int32_t number, const char*) { Record("step " + std::to_string(number)); };
    calls.showStartupDialog = [] {
        Record("dialog");
        return true;
    };
    calls.setGLContextVersion = [](int32_t level) { Record("gl version " + std::to_string(level)); };
    calls.initializeScreen = [](bool batchMode, int32_t width, int32_t height, bool fullScreen, int32_t quality,
                                int32_t monitor, bool popUp) {
        (void)batchMode;
        (void)quality;
        (void)monitor;
        (void)popUp;
        Record("screen");
        gWorld->screenWidth = width;
        gWorld->screenHeight = height;
        gWorld->screenFullScreen = fullScreen;
        return gWorld->screenInitializes;
    };
    calls.getWindow = [] { return FakeWindow(); };
    calls.isRendererSupported = [](int32_t renderer, int32_t, SDL_Window* window) {
        Record("probe " + std::to_string(renderer));
        EXPECT_EQ(window, FakeWindow()) << "the probe gets the screen's window";
        gWorld->triedRenderers.push_back(renderer);
        return gWorld->supportedRenderers.count(renderer) != 0;
    };
    calls.initEngineGraphics = [](bool batchMode, bool makeDevice) {
        Record(std::string("engine graphics") + (batchMode ? " batch" : "") + (makeDevice ? " device" : ""));
        gWorld->forcedRendererAtGraphics = GetForcedGfxRenderer();
        return gWorld->engineGraphicsInitializes;
    };
    calls.initializeHeadlessScreen = [] {
        Record("headless");
        return true;
    };
    calls.deviceRenderer = [] { return gWorld->deviceRenderer; };
    calls.deviceMaximumVSyncCount = [] { return gWorld->deviceMaximumVSyncCount; };
    calls.qualityVSyncCount = [] { return gWorld->qualityVSyncCount; };
    calls.holdDeviceContext = [](bool hold) { Record(hold ? "hold device" : "release device"); };
    calls.activateGLContext = [](SDL_Window*) { Record("activate gl"); };
    calls.setGLContextVSync = [](int32_t count, int32_t maximum) {
        Record("vsync");
        gWorld->appliedVSyncCount = std::min(count, maximum);
    };
    calls.updateManagedDisplayList = [] { Record("displays"); };
    calls.applyStartupResolution = [] {
        Record("startup resolution");
        return gWorld->startupResolutionApplies;
    };
    calls.requestResolution = [](int32_t width, int32_t height, bool fullScreen, int32_t) {
        Record("resolution " + std::to_string(width) + "x" + std::to_string(height) +
               (fullScreen ? " full" : " windowed"));
        return true;
    };
    calls.setQualityLevel = [](int32_t index) { Record("quality " + std::to_string(index)); };
    return calls;
}

class PlayerGraphicsStepsTest : public ::testing::Test
{
protected:
    PlayerGraphicsStepsTest()
    {
        gWorld = &m_World;
        ResetGfxDeviceOptions();
    }
    ~PlayerGraphicsStepsTest() override
    {
        SetBuildSettingsInstance(nullptr);
        ResetGfxDeviceOptions();
        gWorld = nullptr;
    }

    void UseRendererList(std::initializer_list<int32_t> renderers)
    {
        m_BuildSettings.graphicsAPIs.clear();
        for (int32_t renderer : renderers)
            m_BuildSettings.graphicsAPIs.push_back(renderer);
        SetBuildSettingsInstance(&m_BuildSettings);
    }

    PlayerGraphicsStepsResult Run(PlayerStartupState& state)
    {
        return RunPlayerGraphicsSteps(state, RecordingCalls());
    }

    orvix::test::TemporaryHome m_Home;
    FakeWorld m_World;
    BuildSettings m_BuildSettings;
};

bool HasErrorMessage(const orvix::test::LogMessageRecorder& recorder, const std::string& text)
{
    for (const auto& message : recorder.Messages())
    {
        if (message.text == text && (message.mode & kLogModeError) != 0)
            return true;
    }
    return false;
}

TEST_F(PlayerGraphicsStepsTest, WithGraphicsTheStepsRunInOrderWithTheWindowTheProbeAndTheQualityLevel)
{
    UseRendererList({kOpenGLCoreRenderer});
    m_World.supportedRenderers = {kOpenGLCoreRenderer};
    m_World.deviceRenderer = kOpenGLCoreRenderer;
    SetRequestedGLContextLevel(10);
    PlayerStartupState state;
    state.qualityOverride = 2;
    const PlayerGraphicsStepsResult result = Run(state);
    EXPECT_TRUE(result.proceed);
    EXPECT_EQ(result.renderer, kOpenGLCoreRenderer);
    const std::vector<std::string> expected = {
        "step 22",        "dialog",         "step 23",       "step 24",
        "gl version 10",  "screen",         "probe 17",      "step 25",
        "engine graphics device", "step 26", "hold device",  "activate gl",
        "vsync",          "release device", "displays",      "startup resolution",
        "quality 2",
    };
    EXPECT_EQ(m_World.calls, expected);
}

TEST_F(PlayerGraphicsStepsTest, WithoutGraphicsTheNullRendererAndAHeadlessScreenWithoutDialogOrQualityOverride)
{
    UseRendererList({kVulkanRenderer, kOpenGLCoreRenderer});
    PlayerStartupState state;
    state.noGraphics = true;
    state.batchMode = true;
    state.qualityOverride = 3;
    // What the no-graphics step of the start-up sets before these steps.
    SetForcedGfxRenderer(kNullRenderer);
    const PlayerGraphicsStepsResult result = Run(state);
    EXPECT_TRUE(result.proceed);
    const std::vector<std::string> expected = {
        "step 22", "step 23", "step 24", "step 25", "engine graphics batch device", "step 26", "headless",
    };
    EXPECT_EQ(m_World.calls, expected);
    EXPECT_EQ(m_World.forcedRendererAtGraphics, kNullRenderer);
    EXPECT_TRUE(m_World.triedRenderers.empty());
}

TEST_F(PlayerGraphicsStepsTest, BatchModeWithGraphicsOpensTheWindowButGetsAHeadlessScreen)
{
    UseRendererList({kOpenGLCoreRenderer});
    m_World.supportedRenderers = {kOpenGLCoreRenderer};
    PlayerStartupState state;
    state.batchMode = true;
    state.qualityOverride = 1;
    EXPECT_TRUE(Run(state).proceed);
    const std::vector<std::string> expected = {
        "step 22", "step 23", "step 24", "gl version 0", "screen", "probe 17",
        "step 25", "engine graphics batch device", "step 26", "headless",
    };
    EXPECT_EQ(m_World.calls, expected);
}

TEST_F(PlayerGraphicsStepsTest, TheRendererIsTheFirstSupportedOfTheListOrTheForcedOneAlone)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> list;
        int32_t forced;
        std::set<int32_t> supported;
        int32_t chosen;
        std::vector<int32_t> tried;
        const char* error;
    } cases[] = {
        {"second works", {21, 17}, -1, {17}, 17, {21, 17}, nullptr},
        {"first works", {21, 17}, -1, {17, 21}, 21, {21}, nullptr},
        {"empty list", {}, -1, {17}, kRendererChoiceFailed, {}, "No supported renderers found, exiting"},
        {"none works", {21, 17}, -1, {}, kRendererChoiceFailed, {21, 17}, "No supported renderers found, exiting"},
        {"forced fails", {17}, 21, {17}, kRendererChoiceFailed, {21}, "Forced renderer 21 is not supported, exiting"},
        {"forced works", {17}, 21, {21}, 21, {21}, nullptr},
        {"forced null", {17}, 4, {4}, 4, {4}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_World = FakeWorld();
        m_World.supportedRenderers = c.supported;
        BuildSettings settings;
        for (int32_t renderer : c.list)
            settings.graphicsAPIs.push_back(renderer);
        orvix::test::LogMessageRecorder recorder;
        const int32_t chosen = ChoosePlayerRenderer(c.forced, &settings, 0, FakeWindow(), RecordingCalls());
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(m_World.triedRenderers, c.tried);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(HasErrorMessage(recorder, c.error));
        }
        else
        {
            EXPECT_TRUE(recorder.Messages().empty());
        }
    }
}

TEST_F(PlayerGraphicsStepsTest, WithoutBuildSettingsNoRendererIsTriedAndTheStartUpGoesOn)
{
    PlayerStartupState state;
    const PlayerGraphicsStepsResult result = Run(state);
    EXPECT_TRUE(result.proceed);
    EXPECT_EQ(result.renderer, kNoRendererChosen);
    EXPECT_TRUE(m_World.triedRenderers.empty());
}

TEST_F(PlayerGraphicsStepsTest, AFailingStepEndsTheStartUpWithItsStatusAndMessage)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> list;
        int32_t forced;
        bool screenInitializes;
        bool engineGraphicsInitializes;
        int32_t status;
        const char* printed;
        const char* error;
        const char* lastCall;
    } cases[] = {
        {"screen manager", {17}, -1, false, true, -1, "Failed to initialize ScreenManager\n", nullptr, "screen"},
        {"empty renderer list", {}, -1, true, true, 1, nullptr, "No supported renderers found, exiting", "screen"},
        {"forced renderer fails", {17}, 21, true, true, 1, nullptr, "Forced renderer 21 is not supported, exiting",
         "probe 21"},
        {"engine graphics", {17}, -1, true, false, 1, "Failed to initialize player\n", nullptr,
         "engine graphics device"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_World = FakeWorld();
        m_World.supportedRenderers = {17};
        m_World.screenInitializes = c.screenInitializes;
        m_World.engineGraphicsInitializes = c.engineGraphicsInitializes;
        UseRendererList({});
        for (int32_t renderer : c.list)
            m_BuildSettings.graphicsAPIs.push_back(renderer);
        SetForcedGfxRenderer(c.forced);
        orvix::test::LogCapture log;
        orvix::test::LogMessageRecorder recorder;
        PlayerStartupState state;
        const PlayerGraphicsStepsResult result = Run(state);
        EXPECT_FALSE(result.proceed);
        EXPECT_EQ(result.status, c.status);
        if (c.printed != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.printed)) << log.Text();
        }
        if (c.error != nullptr)
        {
            EXPECT_TRUE(HasErrorMessage(recorder, c.error));
        }
        ASSERT_FALSE(m_World.calls.empty());
        EXPECT_EQ(m_World.calls.back(), c.lastCall);
    }
}

TEST_F(PlayerGraphicsStepsTest, AFailedStartupResolutionFallsBackToA1024By768Window)
{
    UseRendererList({kOpenGLCoreRenderer});
    m_World.supportedRenderers = {kOpenGLCoreRenderer};
    m_World.startupResolutionApplies = false;
    PlayerStartupState state;
    EXPECT_TRUE(Run(state).proceed);
    ASSERT_GE(m_World.calls.size(), 2u);
    EXPECT_EQ(m_World.calls[m_World.calls.size() - 2], "startup resolution");
    EXPECT_EQ(m_World.calls.back(), "resolution 1024x768 windowed");
}

TEST_F(PlayerGraphicsStepsTest, TheOpenGLCoreRendererLogsTheVSyncCountBoundedByTheDevice)
{
    const struct
    {
        int32_t levelCount;
        int32_t deviceMaximum;
        const char* line;
    } cases[] = {{1, 4, "Default vsync count 1\n"}, {4, 2, "Default vsync count 2\n"}, {0, 4, "Default vsync count 0\n"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        m_World = FakeWorld();
        UseRendererList({kOpenGLCoreRenderer});
        m_World.supportedRenderers = {kOpenGLCoreRenderer};
        m_World.deviceRenderer = kOpenGLCoreRenderer;
        m_World.qualityVSyncCount = c.levelCount;
        m_World.deviceMaximumVSyncCount = c.deviceMaximum;
        orvix::test::LogCapture log;
        PlayerStartupState state;
        EXPECT_TRUE(Run(state).proceed);
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        EXPECT_EQ(m_World.appliedVSyncCount, std::min(c.levelCount, c.deviceMaximum));
    }
}

TEST_F(PlayerGraphicsStepsTest, OtherRenderersSetNoVSyncAndPrintNoCount)
{
    UseRendererList({kVulkanRenderer});
    m_World.supportedRenderers = {kVulkanRenderer};
    m_World.deviceRenderer = kVulkanRenderer;
    orvix::test::LogCapture log;
    PlayerStartupState state;
    EXPECT_TRUE(Run(state).proceed);
    EXPECT_FALSE(log.Contains("Default vsync count")) << log.Text();
    EXPECT_EQ(std::count(m_World.calls.begin(), m_World.calls.end(), "vsync"), 0);
}

TEST_F(PlayerGraphicsStepsTest, TheWindowOpensWithTheMergedScreenSettings)
{
    UseRendererList({kOpenGLCoreRenderer});
    m_World.supportedRenderers = {kOpenGLCoreRenderer};
    PlayerPrefsStore::SetInt("Screenmanager Resolution Width", 1280);
    PlayerPrefsStore::SetInt("Screenmanager Resolution Height", 720);
    PlayerStartupState state;
    state.widthOverride = 800;
    state.fullScreenOverride = 1;
    EXPECT_TRUE(Run(state).proceed);
    EXPECT_EQ(m_World.screenWidth, 800);
    EXPECT_EQ(m_World.screenHeight, 720);
    EXPECT_TRUE(m_World.screenFullScreen);
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Resolution Width", 0), 800);
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Is Fullscreen mode", 0), 1);
}
} // namespace
