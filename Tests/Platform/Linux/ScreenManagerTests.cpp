// The screen manager, SDL's start and the window-event drain on SDL's
// "offscreen" video driver, which the start picks when no display is set.
#include "Platform/Linux/ScreenManager.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Linux/SDLStartup.h"
#include "Platform/Linux/WindowEvents.h"
#include "Tests/Support/LogCapture.h"

namespace
{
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

class ScreenManagerTest : public ::testing::Test
{
protected:
    ScreenManagerTest()
    {
        m_StartFailed = !InitSDL();
    }
    ~ScreenManagerTest() override
    {
        DestroyScreenManager();
        ShutdownSDL();
    }

    NoDisplayEnvironment m_Environment;
    bool m_StartFailed = true;
};

TEST_F(ScreenManagerTest, WithoutADisplaySDLStartsOnTheOffscreenDriver)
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

TEST_F(ScreenManagerTest, InitializeOpensTheWindowAtTheAskedOrCorrectedSize)
{
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    ScreenManager probe;
    const ScreenManager::DesktopMode desktop = probe.GetDesktopMode();
    ASSERT_GT(desktop.width, 0);
    const struct
    {
        const char* name;
        int32_t width;
        int32_t height;
        bool fullScreen;
        int32_t expectedWidth;
        int32_t expectedHeight;
        bool corrected;
    } cases[] = {
        {"given size", 800, 600, false, 800, 600, false},
        {"desktop size", -1, -1, true, desktop.width, desktop.height, false},
        {"too narrow", 99, 600, false, 100, 100, true},
        {"too low", 800, 40, false, 100, 100, true},
        {"smallest", 100, 100, false, 100, 100, false},
        {"-1 windowed", -1, -1, false, 100, 100, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        orvix::test::LogCapture log;
        ScreenManager screen;
        ASSERT_TRUE(screen.Initialize(false, c.width, c.height, c.fullScreen, -1, 0, false));
        EXPECT_NE(screen.GetWindow(), nullptr);
        EXPECT_FALSE(screen.IsHeadless());
        EXPECT_EQ(screen.GetWidth(), c.expectedWidth);
        EXPECT_EQ(screen.GetHeight(), c.expectedHeight);
        EXPECT_EQ(screen.IsFullScreen(), c.fullScreen);
        const std::string desktopLine = "Desktop is " + std::to_string(desktop.width) + " x " +
                                        std::to_string(desktop.height) + " @ " +
                                        std::to_string(desktop.refreshRate) + " Hz\n";
        EXPECT_TRUE(log.Contains(desktopLine)) << log.Text();
        const std::string corrected = "Invalid initial resolution " + std::to_string(c.width) + " x " +
                                      std::to_string(c.height) + " - forcing to 100 x 100\n";
        EXPECT_EQ(log.Contains(corrected), c.corrected) << log.Text();
    }
}

TEST_F(ScreenManagerTest, TheHeadlessScreenIs640By480WithoutAWindow)
{
    ScreenManager screen;
    ASSERT_TRUE(screen.Initialize(false, 800, 600, false, -1, 0, true));
    EXPECT_TRUE(screen.IsPopUp());
    ASSERT_TRUE(screen.InitializeHeadless());
    EXPECT_EQ(screen.GetWindow(), nullptr);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 480);
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_TRUE(screen.IsHeadless());
}

TEST_F(ScreenManagerTest, WithoutVideoTheWindowCannotOpenAndInitializeSaysSo)
{
    ShutdownSDL();
    orvix::test::LogCapture log;
    ScreenManager screen;
    EXPECT_FALSE(screen.Initialize(false, 800, 600, false, -1, 0, false));
    EXPECT_EQ(screen.GetWindow(), nullptr);
    EXPECT_TRUE(log.Contains("Unable to open the window")) << log.Text();
    EXPECT_TRUE(screen.InitializeHeadless()) << "a headless screen needs no video";
}

TEST_F(ScreenManagerTest, ResolutionRequestsResizeTheWindowAndTheCurrentOneCanBeAskedAgain)
{
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    ScreenManager screen;
    ASSERT_TRUE(screen.Initialize(false, 800, 600, false, -1, 0, false));
    EXPECT_TRUE(screen.RequestResolution(1024, 768, false, 0));
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(screen.GetWindow(), &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(screen.GetResolutionRequestCount(), 1);
    screen.RequestCurrentResolution();
    EXPECT_EQ(screen.GetResolutionRequestCount(), 2);
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 768);
}

TEST_F(ScreenManagerTest, TheManagerExistsBetweenItsCreationAndDestructionAndOutlivesSDLsEnd)
{
    EXPECT_EQ(GetScreenManager(), nullptr);
    CreateScreenManager();
    ASSERT_NE(GetScreenManager(), nullptr);
    ScreenManager* first = GetScreenManager();
    CreateScreenManager();
    EXPECT_EQ(GetScreenManager(), first) << "one screen manager";
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    ASSERT_TRUE(first->Initialize(false, 640, 480, false, -1, 0, false));
    first->SetAllowCursorLock(true);
    EXPECT_TRUE(first->GetAllowCursorLock());
    first->SetAllowCursorLock(false);
    EXPECT_FALSE(first->GetAllowCursorLock());
    RaiseWindow();
    EXPECT_NE(first->GetWindow(), nullptr);
    // SDL's end destroys the window first; the manager must not touch it again.
    ShutdownSDL();
    DestroyScreenManager();
    EXPECT_EQ(GetScreenManager(), nullptr);
}

struct EventTally
{
    int quits = 0;
    std::vector<bool> focus;
};
EventTally* gTally = nullptr;

WindowEventActions TallyActions()
{
    WindowEventActions actions;
    actions.requestQuit = [] { ++gTally->quits; };
    actions.focusChanged = [](bool focused) { gTally->focus.push_back(focused); };
    return actions;
}

TEST_F(ScreenManagerTest, TheEventDrainTurnsQuitCloseAndFocusIntoTheActions)
{
    ASSERT_FALSE(m_StartFailed) << SDL_GetError();
    EventTally tally;
    gTally = &tally;
    ProcessWindowEvents(TallyActions()); // whatever the window system queued at start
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
    ProcessWindowEvents(TallyActions());
    EXPECT_EQ(tally.quits, 2) << "the quit event and the window close";
    EXPECT_EQ(tally.focus, (std::vector<bool>{false, true}));

    tally = EventTally();
    ProcessWindowEvents(TallyActions());
    EXPECT_EQ(tally.quits, 0) << "the queue was drained";
    gTally = nullptr;
}

TEST(WindowEventsTest, WithoutVideoNothingIsDrainedOrReported)
{
    ASSERT_FALSE(IsSDLVideoStarted());
    EventTally tally;
    gTally = &tally;
    ProcessWindowEvents(TallyActions());
    EXPECT_EQ(tally.quits, 0);
    gTally = nullptr;
}
} // namespace
