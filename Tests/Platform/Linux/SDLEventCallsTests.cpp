// The event calls over SDL's own queue: what each reports as taken, that
// the text-input take leaves every other event queued, and that the field
// accessors read the member of SDL's event union that the type names.
#include "Platform/Linux/SDLEventCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Tests/Platform/Linux/SDLInputTestSupport.h"

namespace
{
using orvix::test::AddSDLEvent;
using orvix::test::AsEventRecord;
using orvix::test::KeyEvent;
using orvix::test::OffscreenSDL;
using orvix::test::TextEvent;

TEST(SDLEventCallsTest, AnEventRecordHoldsOneSDLEvent)
{
    EXPECT_EQ(GetSDLEventSize(), 56);
    EXPECT_EQ(static_cast<size_t>(GetSDLEventSize()), sizeof(SDLEventRecord));
}

class SDLEventQueueCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_SDL.started) << SDL_GetError();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    // The types of what is left, in queue order, taken without pumping.
    static std::vector<uint32_t> RemainingTypes()
    {
        std::vector<uint32_t> types;
        SDLEventRecord event;
        while (TakeSDLEvents(&event, 1) == 1)
            types.push_back(GetSDLEventType(event));
        return types;
    }

    OffscreenSDL m_SDL;
};

TEST_F(SDLEventQueueCallsTest, CallsReportWhatTheyTook)
{
    const SDL_Event keyDown = KeyEvent(true, 'a');
    const SDL_Event keyUp = KeyEvent(false, 'a');
    const SDL_Event text = TextEvent("ab");
    const struct
    {
        const char* name;
        std::vector<SDL_Event> queued;
        std::function<bool(SDLEventRecord&)> call;
        bool expected;
        std::vector<uint32_t> left;
    } cases[] = {
        {"poll, empty queue", {}, [](SDLEventRecord& e) { return PollSDLEvent(e); }, false, {}},
        {"poll takes the first", {keyDown, keyUp}, [](SDLEventRecord& e) { return PollSDLEvent(e); }, true,
         {kSDLEventKeyUp}},
        {"text take, empty queue", {}, [](SDLEventRecord& e) { return PeekTextInputEvent(e); }, false, {}},
        {"text take, no text queued", {keyDown, keyUp}, [](SDLEventRecord& e) { return PeekTextInputEvent(e); },
         false, {kSDLEventKeyDown, kSDLEventKeyUp}},
        {"text take skips the keys", {keyDown, text, keyUp}, [](SDLEventRecord& e) { return PeekTextInputEvent(e); },
         true, {kSDLEventKeyDown, kSDLEventKeyUp}},
        {"text take, one of two", {text, text}, [](SDLEventRecord& e) { return PeekTextInputEvent(e); }, true,
         {kSDLEventTextInput}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const SDL_Event& event : c.queued)
            AddSDLEvent(event);
        SDLEventRecord taken{};
        EXPECT_EQ(c.call(taken), c.expected);
        EXPECT_EQ(RemainingTypes(), c.left);
    }
}

TEST_F(SDLEventQueueCallsTest, TheTextTakeHandsOverTheText)
{
    AddSDLEvent(KeyEvent(true, 'a'));
    AddSDLEvent(TextEvent("ab"));
    SDLEventRecord taken{};
    ASSERT_TRUE(PeekTextInputEvent(taken));
    EXPECT_EQ(GetSDLEventType(taken), kSDLEventTextInput);
    EXPECT_STREQ(GetSDLTextInputText(taken), "ab");
}

TEST_F(SDLEventQueueCallsTest, BatchTakesCountWhatCame)
{
    for (int i = 0; i < 3; ++i)
        AddSDLEvent(KeyEvent(true, 'a' + i));
    SDLEventRecord batch[2];
    EXPECT_EQ(TakeSDLEvents(nullptr, 2), 0);
    EXPECT_EQ(TakeSDLEvents(batch, 0), 0);
    EXPECT_EQ(TakeSDLEvents(batch, 2), 2);
    EXPECT_EQ(GetSDLKeySymbol(batch[0]), 'a');
    EXPECT_EQ(GetSDLKeySymbol(batch[1]), 'b');
    EXPECT_EQ(TakeSDLEvents(batch, 2), 1);
    EXPECT_EQ(GetSDLKeySymbol(batch[0]), 'c');
    EXPECT_EQ(TakeSDLEvents(batch, 2), 0);
}

TEST_F(SDLEventQueueCallsTest, AFlushDropsOnlyItsType)
{
    AddSDLEvent(KeyEvent(true, 'a'));
    AddSDLEvent(TextEvent("a"));
    AddSDLEvent(KeyEvent(true, 'b'));
    FlushSDLEvent(kSDLEventKeyDown);
    EXPECT_EQ(RemainingTypes(), std::vector<uint32_t>{kSDLEventTextInput});
}

TEST(SDLEventFieldsTest, AccessorsReadTheFieldsOfTheirEventKind)
{
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.timestamp = 70;
    window.window.windowID = 3;
    window.window.event = SDL_WINDOWEVENT_RESIZED;
    window.window.data1 = 640;
    window.window.data2 = -480;

    SDL_Event key = KeyEvent(true, 0x4000004F, 79, KMOD_LSHIFT | KMOD_RCTRL, 71);

    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_X1;
    button.button.clicks = 2;

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 11;
    motion.motion.y = -12;
    motion.motion.xrel = -13;
    motion.motion.yrel = 14;
    motion.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.x = -2;
    wheel.wheel.y = 5;

    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = 7;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    axis.caxis.value = -32768;

    SDL_Event controllerButton{};
    controllerButton.type = SDL_CONTROLLERBUTTONUP;
    controllerButton.cbutton.which = 9;
    controllerButton.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;

    SDL_Event device{};
    device.type = SDL_CONTROLLERDEVICEREMOVED;
    device.cdevice.which = 12;

    const SDLEventRecord w = AsEventRecord(window);
    const SDLEventRecord k = AsEventRecord(key);
    const SDLEventRecord b = AsEventRecord(button);
    const SDLEventRecord m = AsEventRecord(motion);
    const SDLEventRecord h = AsEventRecord(wheel);
    const SDLEventRecord a = AsEventRecord(axis);
    const SDLEventRecord c = AsEventRecord(controllerButton);
    const SDLEventRecord d = AsEventRecord(device);
    const struct
    {
        const char* field;
        int64_t read;
        int64_t expected;
    } cases[] = {
        {"window type", GetSDLEventType(w), kSDLEventWindow},
        {"window timestamp", GetSDLEventTimestamp(w), 70},
        {"window windowID", GetSDLWindowEventWindowID(w), 3},
        {"window event", GetSDLWindowEventID(w), kSDLWindowEventResized},
        {"window data1", GetSDLWindowEventData1(w), 640},
        {"window data2", GetSDLWindowEventData2(w), -480},
        {"key timestamp", GetSDLEventTimestamp(k), 71},
        {"key keysym.sym", GetSDLKeySymbol(k), 0x4000004F},
        {"key keysym.scancode", GetSDLKeyScanCode(k), 79},
        {"key keysym.mod", GetSDLKeyModifiers(k), KMOD_LSHIFT | KMOD_RCTRL},
        {"button button", GetSDLMouseButton(b), SDL_BUTTON_X1},
        {"button clicks", GetSDLMouseClicks(b), 2},
        {"motion x", GetSDLMouseMotionX(m), 11},
        {"motion y", GetSDLMouseMotionY(m), -12},
        {"motion xrel", GetSDLMouseMotionXRel(m), -13},
        {"motion yrel", GetSDLMouseMotionYRel(m), 14},
        {"motion state", GetSDLMouseMotionState(m), kSDLMouseLeftMask | kSDLMouseRightMask},
        {"wheel x", GetSDLMouseWheelX(h), -2},
        {"wheel y", GetSDLMouseWheelY(h), 5},
        {"caxis which", GetSDLControllerAxisWhich(a), 7},
        {"caxis axis", GetSDLControllerAxis(a), SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
        {"caxis value", GetSDLControllerAxisValue(a), -32768},
        {"cbutton type", GetSDLEventType(c), kSDLEventControllerButtonUp},
        {"cbutton which", GetSDLControllerButtonWhich(c), 9},
        {"cbutton button", GetSDLControllerButton(c), kSDLControllerButtonDPadLeft},
        {"cdevice which", GetSDLControllerDeviceWhich(d), 12},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.read, row.expected) << row.field;
}
} // namespace
