#include "Runtime/Player/PlayerQuit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
// Records every call of the quit in order; the scripts of the fake world
// cancel as many quits as they are told to from "OnApplicationQuit".
struct QuitWorld
{
    std::vector<std::string> calls;
    int cancels = 0;
    PlayerPauseState pauseAtMessage = kPlayerRunning;
};

QuitWorld* g_World = nullptr;

void Record(const char* call)
{
    g_World->calls.push_back(call);
}

PlayerQuitCalls RecordingCalls()
{
    PlayerQuitCalls calls;
    calls.sendApplicationQuit = [] {
        Record("OnApplicationQuit");
        g_World->pauseAtMessage = GetPlayerPauseState();
        if (g_World->cancels > 0)
        {
            --g_World->cancels;
            // What the scripts' cancel-quit call does.
            SetQuitRequested(false);
        }
    };
    calls.releaseScreen = [] { Record("screen released"); };
    calls.stopLoading = [] { Record("loading stopped"); };
    calls.releaseScenes = [] { Record("scenes released"); };
    calls.runQuitCallbacks = [] { Record("quit callbacks"); };
    calls.destroyPreloadManager = [] { Record("preload manager"); };
    calls.syncPreferences = [] { Record("preferences written"); };
    calls.cleanupEngine = [] { Record("engine"); };
    calls.shutdownInput = [] { Record("input"); };
    calls.destroyPersistentStore = [] { Record("persistent store"); };
    calls.destroyAsyncReadManager = [] { Record("async read manager"); };
    calls.cleanupScriptingRuntime = [] { Record("scripting runtime"); };
    calls.shutdownJobSystem = [] { Record("job system"); };
    return calls;
}

const std::vector<std::string> kTeardown = {
    "preload manager",    "preferences written", "engine",    "input", "persistent store",
    "async read manager", "scripting runtime",   "job system"};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

const std::vector<std::string> kFullQuit =
    Then({"OnApplicationQuit", "screen released", "loading stopped", "scenes released", "quit callbacks"}, kTeardown);

class PlayerQuitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_World = &m_World;
        SetPlayerSettingsInstance(&m_Settings);
        SetQuitRequested(true);
        SetPlayerPauseState(kPlayerRunning);
        ArmPlayerTeardown();
    }
    void TearDown() override
    {
        SetPlayerSettingsInstance(nullptr);
        SetQuitRequested(false);
        SetPlayerPauseState(kPlayerRunning);
        ArmPlayerTeardown();
        g_World = nullptr;
    }

    QuitWorld m_World;
    PlayerSettings m_Settings;
    const PlayerQuitCalls m_Calls = RecordingCalls();
};

TEST_F(PlayerQuitTest, AQuitTellsTheScriptsWhilePausedThenTearsTheEngineDownInOrder)
{
    EXPECT_TRUE(QuitPlayerWith(false, m_Calls));
    EXPECT_EQ(m_World.calls, kFullQuit);
    EXPECT_EQ(m_World.pauseAtMessage, kPlayerPaused) << "the scripts see the player paused";
    EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
    EXPECT_TRUE(IsQuitRequested());
}

TEST_F(PlayerQuitTest, AScriptThatCancelsTheQuitKeepsThePlayerRunningUnlessTheQuitIsForced)
{
    m_World.cancels = 2;
    EXPECT_FALSE(QuitPlayerWith(false, m_Calls));
    EXPECT_EQ(m_World.calls, std::vector<std::string>{"OnApplicationQuit"}) << "nothing is let go";
    EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
    EXPECT_FALSE(IsQuitRequested());

    // The next request asks again; the scripts cancel again, but force wins.
    m_World.calls.clear();
    SetQuitRequested(true);
    EXPECT_TRUE(QuitPlayerWith(true, m_Calls));
    EXPECT_EQ(m_World.calls, kFullQuit);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
}

TEST_F(PlayerQuitTest, WithoutPlayerSettingsNoScriptIsAskedAndTheEngineGoesDown)
{
    SetPlayerSettingsInstance(nullptr);
    SetQuitRequested(false);
    EXPECT_TRUE(QuitPlayerWith(false, m_Calls));
    EXPECT_EQ(m_World.calls, Then({"quit callbacks"}, kTeardown));
    EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
}

// The program entry's way down runs the teardown for every exit; after a
// quit it must not take the engine down a second time.
TEST_F(PlayerQuitTest, TheTeardownRunsOnceUntilTheEngineStartsAgain)
{
    ASSERT_TRUE(QuitPlayerWith(false, m_Calls));
    m_World.calls.clear();
    TearDownPlayerEngine(m_Calls);
    EXPECT_TRUE(m_World.calls.empty());

    ArmPlayerTeardown();
    TearDownPlayerEngine(m_Calls);
    EXPECT_EQ(m_World.calls, kTeardown);
}

// The engine's own entries of the quit: what the player lets go of on the
// real screen manager, and the quit callback list.
std::vector<std::string>* g_QuitCallbackLog = nullptr;
void RecordQuitCallback()
{
    g_QuitCallbackLog->push_back("quit callback");
}

TEST(PlayerQuitEngineCallsTest, TheQuitShowsAndUnlocksTheCursorAndLeavesTheWindowUnfocused)
{
    CreateScreenManager();
    ScreenManagerLinux* screen = GetScreenManagerPtr();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->InitializeHeadless());
    screen->SetFocus(true);
    screen->SetCursorOverWindow(true);
    screen->SetCursorLock(1);
    screen->SetCursorVisible(false);
    GetPlayerQuitCalls().releaseScreen();
    EXPECT_TRUE(screen->GetCursorVisible());
    EXPECT_FALSE(screen->IsCursorOverWindow());
    EXPECT_EQ(screen->GetCursorLock(), 0);
    EXPECT_FALSE(screen->HasFocus());
    ReleaseScreenManager();

    // Without a screen manager there is nothing to let go of.
    GetPlayerQuitCalls().releaseScreen();
}

TEST(PlayerQuitEngineCallsTest, TheQuitRunsTheEnginesQuitCallbacks)
{
    std::vector<std::string> log;
    g_QuitCallbackLog = &log;
    GetEngineCallbacks().beforeQuit.Register(&RecordQuitCallback);
    GetPlayerQuitCalls().runQuitCallbacks();
    GetEngineCallbacks().beforeQuit.Unregister(&RecordQuitCallback);
    g_QuitCallbackLog = nullptr;
    EXPECT_EQ(log, std::vector<std::string>{"quit callback"});
}
} // namespace
