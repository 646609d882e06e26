// The pause state and the application focus as the window layer, the main
// loop and the scripts change them: what the game is told, and what the
// audio, video and playables are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Director/PlayableGraphRegistry.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/AudioModuleInterface.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/VideoModuleInterface.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
std::vector<std::string>* g_Log = nullptr;

class RecordingAudio final : public AudioModuleInterface
{
public:
    int32_t GetOutputDriverCount() override { return 0; }
    void SetPause(bool paused) override { g_Log->push_back(paused ? "audio paused" : "audio resumed"); }
};

class RecordingVideo final : public VideoModuleInterface
{
public:
    void SetPause(bool paused) override { g_Log->push_back(paused ? "video paused" : "video resumed"); }
};

void RecordPauseCallback(int paused)
{
    g_Log->push_back(paused != 0 ? "callback paused" : "callback resumed");
}

class PlayerPauseFocusTest : public ::testing::Test
{
protected:
    PlayerPauseFocusTest()
    {
        g_Log = &m_Log;
        SetPlayerPauseState(kPlayerRunning);
        SetBuildSettingsInstance(&m_BuildSettings);
        SetPlayerSettingsInstance(&m_PlayerSettings);
        SetAudioInterface(&m_Audio);
        SetVideoInterface(&m_Video);
        GetEngineCallbacks().pauseStateChanged.Register(&RecordPauseCallback);
    }
    ~PlayerPauseFocusTest() override
    {
        GetEngineCallbacks().pauseStateChanged.Unregister(&RecordPauseCallback);
        SetAudioInterface(nullptr);
        SetVideoInterface(nullptr);
        SetPlayerSettingsInstance(nullptr);
        SetBuildSettingsInstance(nullptr);
        SetPlayerPauseState(kPlayerRunning);
        GetPlayableGraphRegistry().SetPlayerPaused(false);
        g_Log = nullptr;
    }
    using Log = std::vector<std::string>;

    Log m_Log;
    BuildSettings m_BuildSettings;
    PlayerSettings m_PlayerSettings;
    RecordingAudio m_Audio;
    RecordingVideo m_Video;
};

TEST_F(PlayerPauseFocusTest, PausingTellsTheModulesButNotTheGame)
{
    SetPlayerPause(kPlayerPausing, true);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerPausing);
    EXPECT_EQ(m_Log, (Log{"audio paused", "video paused"}));
    EXPECT_TRUE(GetPlayableGraphRegistry().IsPlayerPaused());
}

TEST_F(PlayerPauseFocusTest, ResumingBeforeTheNextPassSendsOnlyTheResume)
{
    SetPlayerPause(kPlayerPausing, true);
    m_Log.clear();
    SetPlayerPause(kPlayerRunning, true);
    EXPECT_EQ(m_Log, (Log{"audio resumed", "video resumed", "callback resumed"}));
    EXPECT_FALSE(GetPlayableGraphRegistry().IsPlayerPaused());
}

TEST_F(PlayerPauseFocusTest, ThePausedStateRunsTheCallbacksAndLeavesTheWindow)
{
    CreateScreenManager();
    GetScreenManagerPtr()->SetFocus(true);
    GetScreenManagerPtr()->SetCursorOverWindow(true);
    SetPlayerPause(kPlayerPausing, true);
    m_Log.clear();
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(m_Log, (Log{"audio paused", "video paused", "callback paused"}));
    EXPECT_FALSE(GetScreenManagerPtr()->HasFocus());
    EXPECT_FALSE(GetScreenManagerPtr()->IsCursorOverWindow());
    ReleaseScreenManager();
}

TEST_F(PlayerPauseFocusTest, PausedToPausingIsRefused)
{
    SetPlayerPause(kPlayerPaused, false);
    m_Log.clear();
    SetPlayerPause(kPlayerPausing, true);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(PlayerPauseFocusTest, WithoutNotificationOrBuildSettingsTheGameHearsNothing)
{
    SetPlayerPause(kPlayerPaused, false);
    EXPECT_EQ(m_Log, (Log{"audio paused", "video paused"}));
    SetBuildSettingsInstance(nullptr);
    m_Log.clear();
    SetPlayerPause(kPlayerRunning, true);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(PlayerPauseFocusTest, RunningInTheBackgroundResumesAPausedPlayer)
{
    SetPlayerPause(kPlayerPaused, true);
    m_Log.clear();
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_TRUE(IsRunInBackgroundAllowed());
    EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
    EXPECT_EQ(m_Log, (Log{"audio resumed", "video resumed", "callback resumed"}));
    m_Log.clear();
    SetRunInBackground(true);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(PlayerPauseFocusTest, FocusIsStoredOnlyWithBuildSettings)
{
    SetApplicationFocus(true);
    EXPECT_TRUE(IsApplicationFocused());
    SetBuildSettingsInstance(nullptr);
    SetApplicationFocus(false);
    EXPECT_TRUE(IsApplicationFocused());
    SetBuildSettingsInstance(&m_BuildSettings);
    CreateScreenManager();
    SendInitialFocusAndPause();
    EXPECT_TRUE(IsApplicationFocused());
    ReleaseScreenManager();
    SendInitialFocusAndPause();
    EXPECT_FALSE(IsApplicationFocused());
}
} // namespace
