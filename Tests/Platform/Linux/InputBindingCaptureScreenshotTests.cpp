// The configuration dialog's capture window as a person sees it: on the
// X11 driver of a virtual X server (the test's own run under xvfb-run), a
// screenshot of the window by xwd, its pixels read by ImageMagick's convert.
// Without a display the case is skipped.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Platform/Linux/InputBindingCapture.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Tests/Platform/Linux/X11TestSession.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::RunTool;
using orvix::test::StartSDLOnTheX11Driver;

class CaptureWindowScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        ASSERT_FALSE(RunTool("command -v xwd").empty()) << "xwd (x11-apps) is missing";
        ASSERT_FALSE(RunTool("command -v convert").empty()) << "convert (imagemagick) is missing";
        m_OnX11 = StartSDLOnTheX11Driver();
        ASSERT_TRUE(m_OnX11) << "the X11 video driver did not start: " << SDL_GetError();
        // SDL's software renderer: the OpenGL one's driver keeps allocations
        // past its unloading, which the leak check would report.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    void TearDown() override
    {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
        if (m_OnX11)
            ShutdownSDL();
    }

    bool m_OnX11 = false;
};

TEST_F(CaptureWindowScreenshotTest, TheScreenshotOfTheCaptureWindowIs640By480AllMagenta)
{
    InputBindingCapture capture;
    ASSERT_TRUE(capture.Open("Press a button or key for Fire"));
    const uint64_t window = GetSystemWindowInfo(capture.GetWindow()).window;
    ASSERT_NE(window, 0u);

    orvix::test::TemporaryFolder folder;
    const std::string shot = folder.PathOf("capture.xwd");
    // Width, height, the number of distinct colours and two corner pixels.
    const std::string read = "convert '" + shot + "' -depth 8 -format '%w %h %k %[hex:p{0,0}] %[hex:p{639,479}]' info:";
    const std::string expected = "640 480 1 FF00FF FF00FF";
    // The server may show the window a moment after SDL presents it: the
    // screenshot is taken again until it shows the window, for at most ten seconds.
    std::string seen;
    for (int attempt = 0; attempt < 100 && seen != expected; ++attempt)
    {
        if (attempt > 0)
            usleep(100 * 1000);
        SDL_PumpEvents();
        const std::string taken = RunTool("xwd -silent -id " + std::to_string(window) + " -out '" + shot + "'");
        seen = taken.empty() ? RunTool(read) : taken;
    }
    EXPECT_EQ(seen, expected);
    capture.Close();
}
} // namespace
