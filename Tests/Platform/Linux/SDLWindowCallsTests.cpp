// The window, display and mouse calls that turn SDL's 0-on-success results
// into true-on-success, on SDL's offscreen driver (one 1024 x 768 display,
// no OpenGL context, no relative mode or capture) and before SDL starts.
#include "Platform/Linux/SDLWindowCalls.h"

#include <gtest/gtest.h>

#include <functional>

#include "Tests/Platform/Linux/SDLInputTestSupport.h"

namespace
{
using orvix::test::OffscreenSDL;

TEST(SDLWindowCallsTest, SuccessIsWhatSDLReportsAsZero)
{
    OffscreenSDL sdl;
    ASSERT_TRUE(sdl.started) << SDL_GetError();
    const struct
    {
        const char* call;
        std::function<bool()> run;
        bool expected;
    } cases[] = {
        {"swap interval without a context", [] { return SetSwapInterval(1); }, false},
        {"fullscreen without a window", [] { return SetWindowFullscreen(nullptr, true); }, false},
        {"relative mode off, as it is", [] { return SetRelativeMouseMode(false); }, true},
        {"relative mode on, unsupported", [] { return SetRelativeMouseMode(true); }, false},
        {"capture on, unsupported", [] { return CaptureMouse(true); }, false},
        {"capture off, unsupported", [] { return CaptureMouse(false); }, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.call;
    SetRelativeMouseMode(false);
}

TEST(SDLWindowCallsTest, DisplayQueriesLeaveTheOutputsWhenSDLCannotTell)
{
    OffscreenSDL sdl;
    ASSERT_TRUE(sdl.started) << SDL_GetError();
    ASSERT_EQ(GetDisplayCountSDL(), 1);
    const struct
    {
        int32_t display;
        bool known;
    } cases[] = {{0, true}, {1, false}, {-1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.display);
        int32_t width = -7;
        int32_t height = -7;
        int32_t refreshRate = -7;
        EXPECT_EQ(GetDesktopDisplayMode(c.display, width, height, refreshRate), c.known);
        EXPECT_EQ(width, c.known ? 1024 : -7);
        EXPECT_EQ(height, c.known ? 768 : -7);
        if (!c.known)
        {
            EXPECT_EQ(refreshRate, -7);
        }
        int32_t x = -7;
        int32_t y = -7;
        EXPECT_EQ(GetDisplayOrigin(c.display, x, y), c.known);
        EXPECT_EQ(x, c.known ? 0 : -7);
        EXPECT_EQ(y, c.known ? 0 : -7);
        DisplayBounds bounds;
        EXPECT_EQ(GetDisplayBoundsSDL(c.display, bounds), c.known);
        EXPECT_EQ(bounds.width, c.known ? 1024 : 0);
    }
}

TEST(SDLWindowCallsTest, MouseSwitchesDoNothingBeforeSDLStarts)
{
    ASSERT_FALSE(IsSDLVideoStarted());
    EXPECT_FALSE(SetRelativeMouseMode(true));
    EXPECT_TRUE(GetRequestedRelativeMouseMode());
    EXPECT_FALSE(CaptureMouse(false));
    SetRelativeMouseMode(false);
}
} // namespace
