// The configuration dialog's capture window on SDL's offscreen driver: its
// size, title and colour, the input pending before it opened dropped, and
// which of the following events becomes the new binding in key and in
// joystick mode.
#include "Platform/Linux/InputBindingCapture.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Linux/SDLEventPump.h"
#include "Tests/Platform/Linux/SDLInputTestSupport.h"

namespace
{
using orvix::test::AddSDLEvent;
using orvix::test::KeyEvent;
using orvix::test::OffscreenSDL;

SDL_Event MouseDown(uint8_t button)
{
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = button;
    event.button.state = SDL_PRESSED;
    return event;
}

SDL_Event ControllerAxis(int32_t instance, uint8_t axis, int16_t value)
{
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = instance;
    event.caxis.axis = axis;
    event.caxis.value = value;
    return event;
}

SDL_Event ControllerButton(int32_t instance, uint8_t button)
{
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.which = instance;
    event.cbutton.button = button;
    event.cbutton.state = SDL_PRESSED;
    return event;
}

SDL_Event Quit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

class InputBindingCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_SDL.started) << SDL_GetError();
        // The first renderer that fits would be the OpenGL one, whose driver
        // keeps allocations past its unloading; the window's behaviour is
        // the same on SDL's own software renderer.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
    }

    InputBindingChoice Capture(const std::vector<SDL_Event>& events, bool joystickMode)
    {
        InputBindingCapture capture;
        EXPECT_TRUE(capture.Open("Press a button or key for Fire"));
        for (const SDL_Event& event : events)
            AddSDLEvent(event);
        // The end of the events, so that a capture that passes over them all still returns.
        AddSDLEvent(Quit());
        return capture.Run(joystickMode);
    }

    OffscreenSDL m_SDL;
};

TEST_F(InputBindingCaptureTest, TheWindowIs640By480TitledWithThePromptAndMagenta)
{
    InputBindingCapture capture;
    ASSERT_TRUE(capture.Open("Press a button or key for Jump"));
    SDL_Window* window = capture.GetWindow();
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Press a button or key for Jump");

    auto* renderer = static_cast<SDL_Renderer*>(capture.GetRenderer());
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    uint8_t pixel[4] = {};
    const SDL_Rect corner{10, 10, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &corner, SDL_PIXELFORMAT_RGBA32, pixel, 4), 0) << SDL_GetError();
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);

    capture.Close();
    EXPECT_EQ(capture.GetWindow(), nullptr);
}

TEST_F(InputBindingCaptureTest, InputPendingBeforeTheWindowOpenedDoesNotCount)
{
    AddSDLEvent(KeyEvent(true, SDLK_q));
    AddSDLEvent(MouseDown(SDL_BUTTON_RIGHT));
    AddSDLEvent(ControllerButton(0, SDL_CONTROLLER_BUTTON_A));
    const InputBindingChoice choice = Capture({MouseDown(SDL_BUTTON_LEFT)}, false);
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(choice.keyCode, 323);
}

TEST_F(InputBindingCaptureTest, KeyModeTakesTheFirstKeyMouseOrControllerButton)
{
    const struct
    {
        const char* name;
        std::vector<SDL_Event> events;
        bool chosen;
        KeyCode keyCode;
    } cases[] = {
        {"escape", {KeyEvent(true, SDLK_ESCAPE)}, true, 27},
        {"a letter", {KeyEvent(false, SDLK_b), KeyEvent(true, SDLK_a)}, true, 97},
        {"left click", {MouseDown(SDL_BUTTON_LEFT)}, true, 323},
        {"right click", {MouseDown(SDL_BUTTON_RIGHT)}, true, 324},
        {"middle click", {MouseDown(SDL_BUTTON_MIDDLE)}, true, 325},
        {"controller A", {ControllerButton(0, SDL_CONTROLLER_BUTTON_A)}, true, 330},
        {"controller start", {ControllerButton(1, SDL_CONTROLLER_BUTTON_START)}, true, 337},
        {"a stick moved fully, then a key", {ControllerAxis(0, 0, 32767), KeyEvent(true, SDLK_z)}, true, 122},
        {"a d-pad press, then a key", {ControllerButton(0, SDL_CONTROLLER_BUTTON_DPAD_UP), KeyEvent(true, SDLK_x)},
         true, 120},
        {"the window closed", {}, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const InputBindingChoice choice = Capture(c.events, false);
        EXPECT_EQ(choice.chosen, c.chosen);
        if (c.chosen)
        {
            EXPECT_EQ(choice.keyCode, c.keyCode);
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

TEST_F(InputBindingCaptureTest, JoystickModeTakesAStickBeyondHalfItsTravelOrTheDPad)
{
    const struct
    {
        const char* name;
        std::vector<SDL_Event> events;
        bool chosen;
        int32_t instance;
        int32_t axis;
    } cases[] = {
        {"16383 and -16384 are not enough, 16384 is",
         {ControllerAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 16383), ControllerAxis(1, SDL_CONTROLLER_AXIS_LEFTY, -16384),
          ControllerAxis(2, SDL_CONTROLLER_AXIS_RIGHTX, 16384)},
         true, 2, ControllerAxisToJoystickAxis(SDL_CONTROLLER_AXIS_RIGHTX)},
        {"-16385 is", {ControllerAxis(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -16385)}, true, 0,
         ControllerAxisToJoystickAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT)},
        {"keys, clicks and buttons do not count",
         {KeyEvent(true, SDLK_a), MouseDown(SDL_BUTTON_LEFT), ControllerButton(0, SDL_CONTROLLER_BUTTON_A),
          ControllerAxis(4, SDL_CONTROLLER_AXIS_LEFTY, 30000)},
         true, 4, ControllerAxisToJoystickAxis(SDL_CONTROLLER_AXIS_LEFTY)},
        {"the d-pad", {ControllerButton(3, SDL_CONTROLLER_BUTTON_DPAD_LEFT)}, true, 3,
         ControllerAxisToJoystickAxis(SDL_CONTROLLER_BUTTON_DPAD_LEFT)},
        {"escape ends without a choice", {KeyEvent(true, SDLK_ESCAPE), ControllerAxis(0, 0, 32767)}, false, 0, 0},
        {"the window closed", {ControllerAxis(0, 0, 100)}, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const InputBindingChoice choice = Capture(c.events, true);
        EXPECT_EQ(choice.chosen, c.chosen);
        if (c.chosen)
        {
            EXPECT_EQ(choice.joystickInstance, c.instance);
            EXPECT_EQ(choice.joystickAxis, c.axis);
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}
} // namespace
