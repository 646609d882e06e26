// The window events as the main loop drains them: SDL's quit event and a
// window close become the quit request that ends the loop; the focus drives
// the pause state.
#include "Runtime/Player/PlayerWindowEvents.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/Linux/Input/InputEventQueue.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerMainLoop.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Player/PlayerStartupOptions.h"

namespace
{
class PlayerWindowEventsTest : public ::testing::Test
{
protected:
    PlayerWindowEventsTest()
    {
        const char* display = std::getenv("DISPLAY");
        m_HadDisplay = display != nullptr;
        m_Display = display != nullptr ? display : "";
        unsetenv("DISPLAY");
        m_StartFailed = !InitSDL();
        // The pump reaches the player through the calls the start-up installs.
        InstallPlayerHooks();
        SetQuitRequested(false);
        SetPlayerPauseState(kPlayerRunning);
        // The focus pauses a loaded game that has a screen.
        SetBuildSettingsInstance(&m_BuildSettings);
        CreateScreenManager();
    }
    ~PlayerWindowEventsTest() override
    {
        ReleaseScreenManager();
        ShutdownSDL();
        GetSDLEventPumpCalls() = SDLEventPumpCalls();
        SetPlayerSettingsInstance(nullptr);
        SetBuildSettingsInstance(nullptr);
        SetQuitRequested(false);
        SetPlayerPauseState(kPlayerRunning);
        if (m_HadDisplay)
            setenv("DISPLAY", m_Display.c_str(), 1);
    }

    static void Push(Uint32 type, Uint8 windowEvent = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.window.event = windowEvent;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    BuildSettings m_BuildSettings;
    bool m_StartFailed = true;
    bool m_HadDisplay = false;
    std::string m_Display;
};

int gLoopPasses = 0;

TEST_F(PlayerWindowEventsTest, SDLsQuitEventEndsTheMainLoop)
{
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    ProcessPlayerWindowEvents();
    PlayerMainLoopCalls calls;
    calls.processWindowEvents = &ProcessPlayerWindowEvents;
    calls.playerLoop = []() {
        // The third pass's events bring the quit.
        if (++gLoopPasses == 2)
            Push(SDL_QUIT);
    };
    calls.quitPlayer = [](bool) { return true; };
    calls.setScreenSaverEnabled = [](bool) {};
    gLoopPasses = 0;
    PlayerStartupState state;
    RunPlayerMainLoop(state, calls);
    EXPECT_TRUE(state.quitLatch);
    EXPECT_EQ(gLoopPasses, 3);
}

TEST_F(PlayerWindowEventsTest, AWindowCloseIsAQuitRequest)
{
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    ProcessPlayerWindowEvents();
    EXPECT_FALSE(IsQuitRequested());
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
    ProcessPlayerWindowEvents();
    EXPECT_TRUE(IsQuitRequested());
}

TEST_F(PlayerWindowEventsTest, LosingTheFocusPausesAndForbidsTheCursorLockUnlessTheGameRunsInTheBackground)
{
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    const struct
    {
        const char* name;
        bool hasSettings;
        bool runInBackground;
        PlayerPauseState afterLoss;
    } cases[] = {
        {"no player settings", false, false, kPlayerPausing},
        {"foreground game", true, false, kPlayerPausing},
        {"background game", true, true, kPlayerRunning},
    };
    ScreenManagerLinux* screen = GetScreenManagerPtr();
    ASSERT_NE(screen, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayerSettings settings;
        settings.runInBackground = c.runInBackground;
        SetPlayerSettingsInstance(c.hasSettings ? &settings : nullptr);
        SetPlayerPauseState(kPlayerRunning);
        Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
        ProcessPlayerWindowEvents();
        EXPECT_EQ(GetPlayerPauseState(), c.afterLoss);
        EXPECT_EQ(screen->GetAllowCursorLock(), c.runInBackground);
        Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
        ProcessPlayerWindowEvents();
        EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
        EXPECT_TRUE(screen->GetAllowCursorLock());
        SetPlayerSettingsInstance(nullptr);
    }
    EXPECT_FALSE(IsQuitRequested());
}

// While paused the pump keeps only the window's events, yet SDL's quit event
// (which a termination signal also raises) still ends the player.
TEST_F(PlayerWindowEventsTest, WhilePausedOnlyWindowEventsAndSDLsQuitGetThrough)
{
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    ProcessPlayerWindowEvents();
    CreateInputEventQueue();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    for (PlayerPauseState pause : {kPlayerPaused, kPlayerRunning})
    {
        SetPlayerPauseState(pause);
        InputEventQueueInstance()->Clear();
        ASSERT_EQ(SDL_PeepEvents(&key, 1, SDL_ADDEVENT, 0, 0), 1);
        ProcessPlayerWindowEvents();
        EXPECT_EQ(InputEventQueueInstance()->Size(), pause == kPlayerPaused ? 0u : 1u) << pause;
    }
    DestroyInputEventQueue();
    EXPECT_FALSE(IsQuitRequested());
    SetPlayerPauseState(kPlayerPaused);

    Push(SDL_QUIT);
    PlayerMainLoopCalls calls;
    calls.processWindowEvents = &ProcessPlayerWindowEvents;
    calls.playerLoop = [] { ADD_FAILURE() << "no frame runs while paused"; };
    calls.quitPlayer = [](bool) { return true; };
    calls.setScreenSaverEnabled = [](bool) {};
    PlayerStartupState state;
    EXPECT_FALSE(RunPlayerMainLoopIteration(state, calls)) << "the quit ends the loop while paused";
    EXPECT_TRUE(IsQuitRequested());
}
} // namespace
