#include "Runtime/Player/PlayerMainLoop.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Tests/Runtime/Player/TemporaryHome.h"

namespace
{
// Records every call of the loop; the scripted answers decide what the
// fake window, scripts and splash do.
struct LoopWorld
{
    std::vector<std::string> calls;
    // Iteration (counted in player-loop passes) at which the window asks to quit.
    int quitAtPass = 1;
    int passes = 0;
    // How many quits the scripts cancel in "OnApplicationQuit".
    int cancelledQuits = 0;
    int splashFramesLeft = 0;
    bool splashFading = false;
    bool pendingScene = false;
    PlayerPauseState pauseAtEvents = kPlayerRunning;
    bool setPause = false;
};

LoopWorld* g_World = nullptr;

// The third paused pass asks to quit.
int g_PausedPasses = 0;
void CountPausedPass()
{
    if (++g_PausedPasses == 3)
        SetQuitRequested(true);
}

PlayerMainLoopCalls FakeCalls()
{
    PlayerMainLoopCalls calls;
    calls.processWindowEvents = [] {
        g_World->calls.push_back("events");
        if (g_World->setPause)
        {
            SetPlayerPause(g_World->pauseAtEvents, true);
            g_World->setPause = false;
        }
    };
    calls.playerLoop = [] {
        // The main loop refreshes the batch-mode flag before each pass.
        g_World->calls.push_back(IsBatchMode() ? "loop batch" : "loop");
        if (++g_World->passes >= g_World->quitAtPass)
            SetQuitRequested(true);
    };
    calls.quitPlayer = [](bool) {
        g_World->calls.push_back("cleanup");
        if (g_World->cancelledQuits > 0)
        {
            --g_World->cancelledQuits;
            // The script's cancel clears the request; the next pass asks again.
            SetQuitRequested(false);
            g_World->quitAtPass = g_World->passes + 1;
            return false;
        }
        return true;
    };
    calls.setScreenSaverEnabled = [](bool enabled) { g_World->calls.push_back(enabled ? "screensaver on" : "off"); };
    calls.sendInitialApplicationMessages = [] { g_World->calls.push_back("initial messages"); };
    calls.updatePreloading = [] { g_World->calls.push_back("preload"); };
    calls.drawSplash = [](bool clear) { g_World->calls.push_back(clear ? "splash clear" : "splash"); };
    calls.isSplashFadingOrDone = [] { return g_World->splashFading; };
    calls.beginSplashFadeOut = [] { g_World->calls.push_back("fade out"); };
    calls.updateSplash = [] {
        if (--g_World->splashFramesLeft == 1)
            g_World->splashFading = true;
        return g_World->splashFramesLeft <= 0;
    };
    calls.hasPendingFirstScene = [] { return g_World->pendingScene; };
    calls.completePendingFirstScene = [] {
        g_World->calls.push_back("activate scene");
        g_World->pendingScene = false;
    };
    return calls;
}

class PlayerMainLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_World = &m_World;
        SetQuitRequested(false);
        SetPlayerPauseState(kPlayerRunning);
        // Pausing needs the build settings of a loaded game.
        SetBuildSettingsInstance(&m_BuildSettings);
    }
    void TearDown() override
    {
        g_World = nullptr;
        SetQuitRequested(false);
        SetPlayerPauseState(kPlayerRunning);
        SetBuildSettingsInstance(nullptr);
        SetBatchMode(false);
    }
    void Run()
    {
        m_State.batchMode = true;
        RunPlayerMainLoop(m_State, FakeCalls());
    }
    using Calls = std::vector<std::string>;

    LoopWorld m_World;
    PlayerStartupState m_State;
    orvix::test::TemporaryHome m_Home;
    BuildSettings m_BuildSettings;
};

TEST_F(PlayerMainLoopTest, AQuitEndsTheLoopAfterTheCleanUp)
{
    m_World.quitAtPass = 2;
    Run();
    EXPECT_EQ(m_World.calls, (Calls{"events", "loop batch", "events", "loop batch", "cleanup"}));
    EXPECT_TRUE(m_State.quitLatch);
}

TEST_F(PlayerMainLoopTest, AQuitCancelledInOnApplicationQuitKeepsLooping)
{
    m_World.cancelledQuits = 1;
    Run();
    EXPECT_EQ(m_World.calls, (Calls{"events", "loop batch", "cleanup", "events", "loop batch", "cleanup"}));
}

TEST_F(PlayerMainLoopTest, PausingBecomesPausedWithOnePassThenOnlyThePausedCallbacksRun)
{
    g_PausedPasses = 0;
    GetEngineCallbacks().pausedLoopPass.Register(&CountPausedPass);
    m_World.quitAtPass = 100;
    m_World.setPause = true;
    m_World.pauseAtEvents = kPlayerPausing;
    const auto start = std::chrono::steady_clock::now();
    Run();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    GetEngineCallbacks().pausedLoopPass.Unregister(&CountPausedPass);
    EXPECT_EQ(m_World.calls, (Calls{"events", "screensaver on", "loop batch", "events", "events", "events", "cleanup"}));
    EXPECT_EQ(g_PausedPasses, 3);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
    // The paused iterations rest instead of spinning.
    EXPECT_GE(elapsed, std::chrono::milliseconds(30));
}

TEST_F(PlayerMainLoopTest, TheSplashIntegratesLoadsThenActivatesTheSceneAndFadesOut)
{
    m_State.splashActive = true;
    m_World.splashFramesLeft = 3;
    m_World.pendingScene = true;
    m_World.quitAtPass = 1;
    Run();
    EXPECT_EQ(m_World.calls, (Calls{"preload", "splash clear", "preload", "splash clear", "preload", "splash",
                                    "activate scene", "initial messages", "fade out", "events", "loop batch",
                                    "cleanup"}));
    EXPECT_FALSE(m_State.splashActive);
}

TEST_F(PlayerMainLoopTest, AQuitSeenBeforeAnIterationEndsTheLoopAtOnce)
{
    SetQuitRequested(true);
    Run();
    EXPECT_TRUE(m_World.calls.empty());
    EXPECT_TRUE(m_State.quitLatch);
}

TEST_F(PlayerMainLoopTest, TheQuitSignalBecomesTheQuitRequest)
{
    InstallQuitSignalHandlers();
    ProcessQuitSignals();
    EXPECT_FALSE(IsQuitRequested());
    raise(SIGTERM);
    ProcessQuitSignals();
    EXPECT_TRUE(IsQuitRequested());
    SetQuitRequested(false);
    ProcessQuitSignals();
    EXPECT_FALSE(IsQuitRequested()) << "one signal, one request";
    RemoveQuitSignalHandlers();
}
} // namespace
