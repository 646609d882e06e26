// SDL's events, put into its queue with their own time stamps, drained by
// the pump into the GUI's input events, a loaded input manager, the native
// input system and the player's calls; game controllers attached as SDL's
// virtual joysticks.
#include "Platform/Linux/SDLEventPump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Linux/Input/InputEventQueue.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/SDLInputDevices.h"
#include "Platform/Linux/SDLKeyCodeMaps.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Platform/Linux/SDLInputTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using orvix::test::AddSDLEvent;
using orvix::test::KeyEvent;
using orvix::test::NativeEventRecord;
using orvix::test::NativeInputRecorder;
using orvix::test::OffscreenSDL;
using orvix::test::TextEvent;

struct PlayerCallTally
{
    bool paused = false;
    int quits = 0;
    std::vector<bool> focus;
};
PlayerCallTally* g_Player = nullptr;

// A loaded input manager, the event queue, a headless 640 x 480 screen
// manager and SDL on its offscreen driver, with the player's calls counted.
class SDLEventPumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_SDL.started) << SDL_GetError();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterGameManagerClasses();
        RegisterInputManagerClass();
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
        FillManagerContextTypes();
        const TypeRecord* type = GetManagerContext().managerTypes[kInputManager];
        ASSERT_NE(type, nullptr);
        SetGameManagerByIndex(kInputManager, ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal));
        input = InputManagerInstance();
        ASSERT_NE(input, nullptr);
        CreateInputEventQueue();
        DestroyScanCodeKeyMap();
        CreateScanCodeKeyMap();
        CreateScreenManager();
        ASSERT_TRUE(GetScreenManager().InitializeHeadless());
        ResetSDLInputState();
        g_Player = &player;
        SDLEventPumpCalls& calls = GetSDLEventPumpCalls();
        calls.isPlayerPaused = [] { return g_Player->paused; };
        calls.requestQuit = [] { ++g_Player->quits; };
        calls.focusChanged = [](bool focused) { g_Player->focus.push_back(focused); };
        // Whatever SDL queued at its start.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        for (int32_t index : m_VirtualJoysticks)
            SDL_JoystickDetachVirtual(index);
        ProcessSDLEvents();
        ResetSDLInputState();
        GetSDLEventPumpCalls() = SDLEventPumpCalls();
        g_Player = nullptr;
        ReleaseScreenManager();
        DestroyScanCodeKeyMap();
        CreateScanCodeKeyMap();
        DestroyInputEventQueue();
        SetGameManagerByIndex(kInputManager, nullptr);
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        if (GetTypeRegistry() != nullptr)
            GetTypeRegistry()->CallCleanupCallbacks();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    // One frame: the last frame's presses and releases cleared, then the
    // pump; its GUI events, taken out of the queue.
    std::vector<InputEvent> Pump()
    {
        input->ResetFrameState();
        InputEventQueueInstance()->Clear();
        ProcessSDLEvents();
        std::vector<InputEvent> events;
        InputEvent event;
        while (InputEventQueueInstance()->PopFront(event))
            events.push_back(event);
        return events;
    }

    static SDL_Event MouseButton(bool down, uint8_t button, uint32_t timeStamp, uint8_t clicks = 1)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.timestamp = timeStamp;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        return event;
    }
    static SDL_Event Motion(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t held = 0)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        event.motion.state = held;
        return event;
    }
    static SDL_Event Wheel(int32_t x, int32_t y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.x = x;
        event.wheel.y = y;
        return event;
    }
    static SDL_Event ControllerButton(int32_t instance, uint8_t button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.which = instance;
        event.cbutton.button = button;
        event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        return event;
    }
    static SDL_Event ControllerAxis(int32_t instance, uint8_t axis, int16_t value)
    {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.which = instance;
        event.caxis.axis = axis;
        event.caxis.value = value;
        return event;
    }
    static SDL_Event Window(uint8_t which)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = which;
        return event;
    }

    // An SDL virtual controller that looks like a common wired pad; its device index.
    int32_t AttachController()
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = 0x045e;
        desc.product_id = 0x028e;
        const int32_t index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0)
            m_VirtualJoysticks.push_back(index);
        return index;
    }
    void DetachController(int32_t index)
    {
        SDL_JoystickDetachVirtual(index);
        std::erase(m_VirtualJoysticks, index);
    }

    OffscreenSDL m_SDL;
    InputManager* input = nullptr;
    PlayerCallTally player;
    std::vector<int32_t> m_VirtualJoysticks;
};

// A press takes the first text waiting anywhere behind it in SDL's queue,
// however many events lie between (more than the pump takes out at once),
// and a later press takes the next one; a text before a press is not its.
TEST_F(SDLEventPumpTest, EachKeyPressTakesTheFirstTextStillWaitingBehindIt)
{
    NativeInputRecorder native;
    SDLInputSwitches switches;
    switches.enableNativeBackends = true;
    InitSDLInput(&switches);
    native.Deliver();
    AddSDLEvent(TextEvent("q"));
    AddSDLEvent(KeyEvent(true, 'a', 4));
    AddSDLEvent(KeyEvent(true, 'b', 5));
    for (int i = 0; i < 300; ++i)
        AddSDLEvent(Motion(i, i, 1, 1));
    AddSDLEvent(TextEvent("x"));
    AddSDLEvent(KeyEvent(true, 'c', 6));
    AddSDLEvent(TextEvent("y"));
    AddSDLEvent(TextEvent("z"));
    std::vector<uint32_t> characters;
    for (const InputEvent& event : Pump())
        if (event.type == InputEvent::kKeyDown)
            characters.push_back(event.character);
    EXPECT_EQ(characters, (std::vector<uint32_t>{'x', 'y', 'z'}));
    EXPECT_STREQ(input->inputString.c_str(), "xyz");
    std::vector<int32_t> texts;
    for (const NativeEventRecord& event : native.Deliver())
        if (event.type == kNativeEventText)
            texts.push_back(event.At<int32_t>(20));
    EXPECT_EQ(texts, (std::vector<int32_t>{'q'})) << "only the text no press came before";
}

TEST_F(SDLEventPumpTest, AKeyPressTakesItsTextWhichThenNeverReachesTheNativeFeed)
{
    NativeInputRecorder native;
    SDLInputSwitches switches;
    switches.enableNativeBackends = true;
    InitSDLInput(&switches);
    native.Deliver();
    AddSDLEvent(KeyEvent(true, 'a', 4, 0, 10));
    AddSDLEvent(TextEvent("\xC3\xA9", 10));
    AddSDLEvent(KeyEvent(false, 'a', 4, 0, 20));
    const std::vector<InputEvent> gui = Pump();
    ASSERT_EQ(gui.size(), 2u);
    EXPECT_EQ(gui[0].type, InputEvent::kKeyDown);
    EXPECT_EQ(gui[0].keyCode, 97);
    EXPECT_EQ(gui[0].character, 0xE9);
    EXPECT_EQ(gui[1].type, InputEvent::kKeyUp);
    EXPECT_EQ(gui[1].character, 97) << "a release carries its key's character";
    EXPECT_STREQ(input->inputString.c_str(), "\xC3\xA9");
    EXPECT_TRUE(input->GetKeyDown(97));
    EXPECT_TRUE(input->GetKeyUp(97));

    const std::vector<NativeEventRecord> events = native.Deliver();
    ASSERT_EQ(events.size(), 2u) << "the key's two events and no TEXT";
    EXPECT_EQ(events[0].type, kNativeEventKeyDown);
    EXPECT_EQ(events[0].At<int32_t>(20), 97);
    EXPECT_EQ(events[1].type, kNativeEventKeyUp);

    // Text no key took, such as composed text, reaches the native feed only.
    AddSDLEvent(TextEvent("z"));
    EXPECT_TRUE(Pump().empty());
    const std::vector<NativeEventRecord> text = native.Deliver();
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].type, kNativeEventText);
    EXPECT_EQ(text[0].At<int32_t>(20), 'z');
}

TEST_F(SDLEventPumpTest, KeyEventsCarryTheModifiersTheFunctionKeyBitAndControlCharacters)
{
    const struct
    {
        const char* name;
        int32_t symbol;
        uint16_t sdlModifiers;
        uint16_t keyCode;
        uint16_t character;
        uint32_t modifiers;
        const char* typed;
    } cases[] = {
        {"left shift", SDLK_LSHIFT, KMOD_LSHIFT, 304, 0, InputEvent::kShift | InputEvent::kFunctionKey, ""},
        {"right ctrl", SDLK_RCTRL, 0, 305, 0, InputEvent::kControl | InputEvent::kFunctionKey, ""},
        {"caps lock", SDLK_CAPSLOCK, KMOD_CAPS, 301, 0, InputEvent::kCapsLock | InputEvent::kFunctionKey, ""},
        {"left gui", SDLK_LGUI, KMOD_LGUI, 310, 0, InputEvent::kCommand | InputEvent::kFunctionKey, ""},
        {"alt a", 'a', KMOD_RALT, 97, 97, InputEvent::kAlt, ""},
        {"num lock is no modifier", 'b', KMOD_NUM, 98, 98, 0, ""},
        {"backspace", SDLK_BACKSPACE, 0, 8, 0, InputEvent::kFunctionKey, "\b"},
        {"return", SDLK_RETURN, 0, 13, 10, 0, "\r"},
        {"delete", SDLK_DELETE, 0, 127, 0, InputEvent::kFunctionKey, ""},
        {"f1", SDLK_F1, 0, 282, 0, InputEvent::kFunctionKey, ""},
        {"keypad enter", SDLK_KP_ENTER, 0, 271, 10, 0, ""},
        {"keypad 5", SDLK_KP_5, KMOD_NUM, 261, '5', 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        input->inputString.clear();
        AddSDLEvent(KeyEvent(true, c.symbol, 0, c.sdlModifiers));
        const std::vector<InputEvent> gui = Pump();
        ASSERT_EQ(gui.size(), 1u);
        EXPECT_EQ(gui[0].keyCode, c.keyCode);
        EXPECT_EQ(gui[0].character, c.character);
        EXPECT_EQ(gui[0].modifiers, c.modifiers);
        EXPECT_FALSE(gui[0].keyRepeat);
        EXPECT_STREQ(input->inputString.c_str(), c.typed);
        EXPECT_TRUE(input->GetKey(c.keyCode));
        AddSDLEvent(KeyEvent(false, c.symbol, 0, 0));
        Pump();
        EXPECT_EQ(GetSDLInputModifiers(), 0u) << "the release's modifiers replace the press's";
    }
}

TEST_F(SDLEventPumpTest, AKeyWithoutCodeOrCharacterMakesNoEventAndATextFieldEatsTheKeyState)
{
    AddSDLEvent(KeyEvent(true, 0x40000000 + 200));
    EXPECT_TRUE(Pump().empty());

    input->textFieldInput = true;
    input->eatKeyPressOnTextFieldFocus = true;
    AddSDLEvent(KeyEvent(true, 'q'));
    AddSDLEvent(TextEvent("q"));
    const std::vector<InputEvent> gui = Pump();
    ASSERT_EQ(gui.size(), 1u);
    EXPECT_EQ(gui[0].character, 'q');
    EXPECT_FALSE(input->GetKey(113));
    EXPECT_STREQ(input->inputString.c_str(), "q");

    input->eatKeyPressOnTextFieldFocus = false;
    AddSDLEvent(KeyEvent(true, 'q'));
    Pump();
    EXPECT_TRUE(input->GetKey(113));
}

TEST_F(SDLEventPumpTest, WheelStepsSumIntoEachEventAndTheFrame)
{
    AddSDLEvent(Wheel(0, 1));
    AddSDLEvent(Wheel(0, 0));
    AddSDLEvent(Wheel(0, 1));
    const std::vector<InputEvent> gui = Pump();
    ASSERT_EQ(gui.size(), 2u) << "a still wheel makes nothing";
    EXPECT_EQ(gui[0].type, InputEvent::kScrollWheel);
    EXPECT_EQ(gui[0].delta.y, 0.5f);
    EXPECT_EQ(gui[1].delta.y, 1.0f);
    EXPECT_EQ(input->mouseScrollDelta.y, 1.0f);
    EXPECT_EQ(input->mouseScrollDelta.x, 0.0f);
    Pump();
    EXPECT_EQ(input->mouseScrollDelta.y, 0.0f) << "the sum starts again each pump";

    AddSDLEvent(Wheel(-2, 0));
    const std::vector<InputEvent> sideways = Pump();
    ASSERT_EQ(sideways.size(), 1u);
    EXPECT_EQ(sideways[0].delta.x, -1.0f);
}

TEST_F(SDLEventPumpTest, LeftPressesWithinAQuarterSecondMakeADoubleClick)
{
    const struct
    {
        const char* name;
        uint8_t button;
        uint32_t first;
        uint32_t second;
        int32_t secondCount;
    } cases[] = {
        {"249 ms apart", SDL_BUTTON_LEFT, 10000, 10249, 2},
        {"250 ms apart", SDL_BUTTON_LEFT, 20000, 20250, 1},
        {"the clock went back", SDL_BUTTON_LEFT, 30000, 29990, 1},
        {"right button", SDL_BUTTON_RIGHT, 40000, 40010, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AddSDLEvent(MouseButton(true, c.button, c.first));
        AddSDLEvent(MouseButton(true, c.button, c.second));
        const std::vector<InputEvent> gui = Pump();
        ASSERT_EQ(gui.size(), 2u);
        EXPECT_EQ(gui[0].clickCount, 1);
        EXPECT_EQ(gui[1].clickCount, c.secondCount);
    }
    // A right press between two left ones leaves the left clock alone.
    AddSDLEvent(MouseButton(true, SDL_BUTTON_LEFT, 50000));
    AddSDLEvent(MouseButton(true, SDL_BUTTON_RIGHT, 50100));
    AddSDLEvent(MouseButton(false, SDL_BUTTON_LEFT, 50150));
    AddSDLEvent(MouseButton(true, SDL_BUTTON_LEFT, 50200));
    const std::vector<InputEvent> gui = Pump();
    ASSERT_EQ(gui.size(), 4u);
    EXPECT_EQ(gui[3].clickCount, 2);
    EXPECT_EQ(gui[2].type, InputEvent::kMouseUp);
    EXPECT_EQ(gui[2].clickCount, 1) << "releases keep a clock of their own";
}

TEST_F(SDLEventPumpTest, MouseButtonsSetTheirKeysAndQueueEventsAtTheTopLeftOrigin)
{
    const float height = static_cast<float>(GetScreenManager().GetHeight());
    AddSDLEvent(Motion(0, 0, 0, 0));
    Pump();
    EXPECT_EQ(input->mousePosition.y, height) << "window y 0 is the top of the engine's bottom-left origin";

    const struct
    {
        uint8_t sdlButton;
        KeyCode key;
        int32_t button;
    } cases[] = {
        {SDL_BUTTON_LEFT, 323, 0}, {SDL_BUTTON_RIGHT, 324, 1}, {SDL_BUTTON_MIDDLE, 325, 2},
        {SDL_BUTTON_X1, 327, 4},   {SDL_BUTTON_X2, 328, 5},    {7, 330, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.sdlButton));
        AddSDLEvent(MouseButton(true, c.sdlButton, 1000));
        const std::vector<InputEvent> down = Pump();
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down[0].type, InputEvent::kMouseDown);
        EXPECT_EQ(down[0].button, c.button);
        EXPECT_EQ(down[0].mousePosition.y, 0.0f);
        EXPECT_TRUE(input->GetKeyDown(c.key));
        AddSDLEvent(MouseButton(false, c.sdlButton, 1100));
        const std::vector<InputEvent> up = Pump();
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(up[0].type, InputEvent::kMouseUp);
        EXPECT_FALSE(input->GetKey(c.key));
    }
}

TEST_F(SDLEventPumpTest, WithTheLegacyInputOffOnlyTheEventsAreMade)
{
    orvix::test::LogCapture log;
    SDLInputSwitches switches;
    switches.disableOldInputManager = true;
    InitSDLInput(&switches);
    EXPECT_TRUE(log.Contains("Disable old input system\n"));
    EXPECT_FALSE(IsLegacyInputEnabled());
    AddSDLEvent(MouseButton(true, SDL_BUTTON_RIGHT, 100));
    AddSDLEvent(KeyEvent(true, 'a'));
    AddSDLEvent(TextEvent("a"));
    AddSDLEvent(Motion(10, 10, 5, 5));
    const std::vector<InputEvent> gui = Pump();
    ASSERT_EQ(gui.size(), 3u);
    EXPECT_EQ(gui[0].button, 1);
    EXPECT_FALSE(input->GetKey(324));
    EXPECT_FALSE(input->GetKey(97));
    EXPECT_TRUE(input->inputString.empty());
    EXPECT_EQ(input->mouseDelta.x, 0.0f) << "no flush";
    EXPECT_EQ(GetSDLMouseDeltaSum().x, 5.0f) << "and nothing resets the sums";
}

TEST_F(SDLEventPumpTest, MotionScalesToRenderingPixelsAndMakesEventsOnlyForWholePixels)
{
    ScreenManagerLinux& screen = GetScreenManager();
    const float height = static_cast<float>(screen.GetHeight());
    AddSDLEvent(Motion(100, 40, 0, 0));
    EXPECT_TRUE(Pump().empty()) << "no movement, no event";
    EXPECT_EQ(GetSDLLastMousePosition().x, 100.0f);
    EXPECT_EQ(GetSDLLastMousePosition().y, height - 40.0f);

    const struct
    {
        const char* name;
        uint32_t held;
        int64_t type;
        int32_t button;
    } cases[] = {
        {"nothing held", 0, InputEvent::kMouseMove, 0},
        {"left", SDL_BUTTON_LMASK, InputEvent::kMouseDrag, 0},
        {"right", SDL_BUTTON_RMASK, InputEvent::kMouseDrag, 1},
        {"middle", SDL_BUTTON_MMASK, InputEvent::kMouseDrag, 2},
        {"right and middle", SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, InputEvent::kMouseDrag, 3},
        {"a side button only", SDL_BUTTON_X1MASK, InputEvent::kMouseMove, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AddSDLEvent(Motion(110, 30, 10, -10, c.held));
        const std::vector<InputEvent> gui = Pump();
        ASSERT_EQ(gui.size(), 1u);
        EXPECT_EQ(gui[0].type, c.type);
        EXPECT_EQ(gui[0].button, c.button);
        EXPECT_EQ(gui[0].mousePosition.y, 30.0f) << "GUI events have their origin at the top left";
        EXPECT_EQ(input->mouseDelta.x, 10.0f);
        EXPECT_EQ(input->mouseDelta.y, 10.0f) << "upwards is positive";
        EXPECT_EQ(input->mousePosition.y, height - 30.0f);
    }
}

TEST_F(SDLEventPumpTest, MotionThatSumsToLessThanAPixelMakesNoEventButMovesThePosition)
{
    AddSDLEvent(Motion(51, 50, 1, 0));
    AddSDLEvent(Motion(50, 50, -1, 0));
    const std::vector<InputEvent> gui = Pump();
    ASSERT_EQ(gui.size(), 1u) << "back where the pump began";
    EXPECT_EQ(gui[0].mousePosition.x, 51.0f);
    EXPECT_EQ(GetSDLLastMousePosition().x, 50.0f);
    EXPECT_EQ(input->mousePosition.x, 50.0f);
    EXPECT_EQ(input->mouseDelta.x, 0.0f);
}

TEST_F(SDLEventPumpTest, WhilePausedOnlyWindowEventsAndTheQuitGetThrough)
{
    const int32_t index = AttachController();
    ASSERT_GE(index, 0) << SDL_GetError();
    Pump();
    const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
    player.paused = true;
    AddSDLEvent(KeyEvent(true, 'a'));
    AddSDLEvent(ControllerButton(instance, SDL_CONTROLLER_BUTTON_A, true));
    AddSDLEvent(MouseButton(true, SDL_BUTTON_LEFT, 5));
    AddSDLEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    AddSDLEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    AddSDLEvent(Window(SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    AddSDLEvent(quit);
    EXPECT_TRUE(Pump().empty());
    EXPECT_FALSE(input->GetKey(97));
    EXPECT_FALSE(input->GetKey(StringToKey(PrintfToString("joystick %d button 0", instance + 1))));
    EXPECT_FALSE(input->GetKey(323));
    EXPECT_EQ(player.focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(player.quits, 2) << "the close and SDL's quit";
    EXPECT_TRUE(input->quitRequested);
}

TEST_F(SDLEventPumpTest, AResizeReachesTheScreenManager)
{
    SDL_Event resize = Window(SDL_WINDOWEVENT_RESIZED);
    resize.window.data1 = 800;
    resize.window.data2 = 500;
    AddSDLEvent(resize);
    // A move of a window SDL does not know changes no display.
    AddSDLEvent(Window(SDL_WINDOWEVENT_MOVED));
    const int32_t display = GetScreenManager().GetDisplayIndex();
    Pump();
    EXPECT_EQ(GetScreenManager().GetWindowWidth(), 800);
    EXPECT_EQ(GetScreenManager().GetWindowHeight(), 500);
    EXPECT_EQ(GetScreenManager().GetDisplayIndex(), display);
}

TEST_F(SDLEventPumpTest, ControllersAreNumberedByInstanceAndListedOnce)
{
    EXPECT_FALSE(IsSDLJoystickPreconfigured(EngineString("")));
    const int32_t first = AttachController();
    ASSERT_GE(first, 0) << SDL_GetError();
    const int32_t firstInstance = SDL_JoystickGetDeviceInstanceID(first);
    Pump();
    std::vector<EngineString> names;
    GetSDLJoystickNames(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_FALSE(names[0].empty());
    EXPECT_TRUE(IsSDLJoystickPreconfigured(names[0]));
    EngineString longer(names[0]);
    longer.push_back('x');
    EXPECT_FALSE(IsSDLJoystickPreconfigured(longer));

    AddSDLEvent(ControllerButton(firstInstance, SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    Pump();
    EXPECT_EQ(input->GetJoystickAxis(firstInstance + 1, 7), -1.0f);
    AddSDLEvent(ControllerButton(firstInstance, SDL_CONTROLLER_BUTTON_DPAD_UP, false));
    Pump();
    EXPECT_EQ(input->GetJoystickAxis(firstInstance + 1, 7), 0.0f);

    // Plugged in again it is the next joystick, still listed once.
    DetachController(first);
    Pump();
    GetSDLJoystickNames(names);
    EXPECT_TRUE(names.empty());
    const int32_t second = AttachController();
    ASSERT_GE(second, 0) << SDL_GetError();
    Pump();
    EXPECT_EQ(SDL_JoystickGetDeviceInstanceID(second), firstInstance + 1);
    GetSDLJoystickNames(names);
    EXPECT_EQ(names.size(), 1u);
    // A repeated added event replaces the handle: still one entry.
    SDL_Event again{};
    again.type = SDL_CONTROLLERDEVICEADDED;
    again.cdevice.which = second;
    AddSDLEvent(again);
    Pump();
    GetSDLJoystickNames(names);
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(SDLEventPumpTest, ControllerButtonsAndAxesReachTheirJoystickAndTheAnyJoystickKeys)
{
    constexpr int32_t instance = 2; // joystick 3; no device needs to exist for these
    const struct
    {
        uint8_t sdlButton;
        int32_t joystickButton;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_A, 0},         {SDL_CONTROLLER_BUTTON_BACK, 6},
                   {SDL_CONTROLLER_BUTTON_GUIDE, 8},     {SDL_CONTROLLER_BUTTON_START, 7},
                   {SDL_CONTROLLER_BUTTON_LEFTSTICK, 9}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
                   {SDL_CONTROLLER_BUTTON_MISC1, 0}};
    for (const auto& c : buttons)
    {
        SCOPED_TRACE(static_cast<int>(c.sdlButton));
        const KeyCode own = StringToKey(PrintfToString("joystick 3 button %d", c.joystickButton));
        const KeyCode any = StringToKey(PrintfToString("joystick button %d", c.joystickButton));
        AddSDLEvent(ControllerButton(instance, c.sdlButton, true));
        AddSDLEvent(ControllerButton(instance, c.sdlButton, false));
        Pump();
        EXPECT_FALSE(input->GetHeldKeys().Test(own)) << "the joystick's own key ends released";
        EXPECT_TRUE(input->GetKey(any)) << "the any-joystick key keeps the pump's press";
        AddSDLEvent(ControllerButton(instance, c.sdlButton, false));
        Pump();
        EXPECT_FALSE(input->GetKey(any));
    }

    const struct
    {
        uint8_t sdlAxis;
        int16_t value;
        int32_t axis;
        float expected;
    } axes[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, 0, 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, 1, -32768.0f / 32767.0f},
        {SDL_CONTROLLER_AXIS_RIGHTX, 0, 3, 0.0f},
        {SDL_CONTROLLER_AXIS_RIGHTY, 16384, 4, 16384.0f / 32767.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 2, 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000, 5, 8000.0f / 32767.0f},
    };
    for (const auto& c : axes)
    {
        AddSDLEvent(ControllerAxis(instance, c.sdlAxis, c.value));
        Pump();
        EXPECT_EQ(input->GetJoystickAxis(instance + 1, c.axis), c.expected) << static_cast<int>(c.sdlAxis);
    }
    AddSDLEvent(ControllerButton(instance, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
    AddSDLEvent(ControllerButton(instance, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
    Pump();
    EXPECT_EQ(input->GetJoystickAxis(instance + 1, 6), 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(instance + 1, 7), 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(0, 6), 0.0f) << "the combined row is never written";
}

TEST_F(SDLEventPumpTest, TheNativeMouseGetsControlsClicksPointerAndWheelEvents)
{
    NativeInputRecorder native;
    SDLInputSwitches switches;
    switches.enableNativeBackends = true;
    InitSDLInput(&switches);
    ASSERT_EQ(native.descriptors.size(), 0u) << "told at the next delivery";
    native.Deliver();
    ASSERT_EQ(native.descriptors.size(), 2u);
    EXPECT_EQ(native.descriptors[0], SDLMouseDescriptor().c_str()) << "the mouse comes first";
    EXPECT_EQ(native.descriptors[1],
              "{\"interface\":\"SDL\",\"type\":\"Keyboard\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\","
              "\"version\":\"\"}");
    EXPECT_EQ(native.descriptors[1].size(), 93u);
    EXPECT_EQ(native.descriptors[0],
              "{\"interface\":\"SDL\",\"type\":\"Mouse\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\","
              "\"version\":\"\",\"numButtons\":255,\"hasVerticalScrollWheel\":true,\"hasHorizontalScrollWheel\":true}");
    EXPECT_EQ(native.descriptors[0].size(), 169u);
    EXPECT_EQ(GetSDLKeyboardDeviceId(), GetSDLMouseDeviceId() + 1);
    // The player starts its input again once the window exists: the same two devices stay.
    const int32_t mouse = GetSDLMouseDeviceId();
    InitSDLInput(&switches);
    native.Deliver();
    EXPECT_EQ(native.descriptors.size(), 2u) << "a second start reports nothing new";
    EXPECT_EQ(GetSDLMouseDeviceId(), mouse);

    AddSDLEvent(MouseButton(true, SDL_BUTTON_LEFT, 1, 1));
    AddSDLEvent(MouseButton(false, SDL_BUTTON_LEFT, 2, 1));
    AddSDLEvent(MouseButton(true, SDL_BUTTON_LEFT, 3, 2));
    AddSDLEvent(MouseButton(false, SDL_BUTTON_LEFT, 4, 2));
    AddSDLEvent(MouseButton(true, SDL_BUTTON_X1, 5, 1));
    AddSDLEvent(Motion(0, 0, 3, 4));
    AddSDLEvent(Wheel(1, -1));
    Pump();
    const std::vector<NativeEventRecord> events = native.Deliver();
    ASSERT_EQ(events.size(), 8u);
    for (const NativeEventRecord& event : events)
        EXPECT_EQ(event.deviceId, GetSDLMouseDeviceId());
    const struct
    {
        uint32_t type;
        int32_t control;
        int32_t value;
    } controls[] = {{kNativeEventControl, 0, 1}, {kNativeEventControl, 0, 0}};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(events[i].type, controls[i].type);
        EXPECT_EQ(events[i].At<int32_t>(20), controls[i].control);
        EXPECT_EQ(events[i].At<int32_t>(24), controls[i].value);
        EXPECT_EQ(events[i].At<double>(28), static_cast<double>(controls[i].value));
    }
    for (size_t i = 2; i < 4; ++i)
    {
        EXPECT_EQ(events[i].type, kNativeEventClick);
        EXPECT_EQ(events[i].bytes[20], i == 2 ? 1 : 0);
        EXPECT_EQ(events[i].At<int32_t>(24), 0);
        EXPECT_EQ(events[i].At<int32_t>(28), 2);
    }
    EXPECT_EQ(events[4].At<int32_t>(20), 6) << "side button 4 follows the wheel controls";
    EXPECT_EQ(events[5].type, kNativeEventPointer);
    EXPECT_EQ(events[5].At<float>(24), 0.0f);
    EXPECT_EQ(events[5].At<float>(28), static_cast<float>(GetScreenManager().GetHeight()));
    EXPECT_EQ(events[5].At<float>(36), 3.0f);
    EXPECT_EQ(events[5].At<float>(40), 4.0f) << "the delta stays in window pixels, downwards";
    EXPECT_EQ(events[6].At<int32_t>(20), 3) << "horizontal first";
    EXPECT_EQ(events[6].At<int32_t>(24), 1);
    EXPECT_EQ(events[7].At<int32_t>(20), 4);
    EXPECT_EQ(events[7].At<double>(28), -1.0);
}

TEST_F(SDLEventPumpTest, WithoutTheNativeSwitchNoDeviceIsReportedAndNoMouseEventQueued)
{
    NativeInputRecorder native;
    InitSDLInput(nullptr);
    AddSDLEvent(MouseButton(true, SDL_BUTTON_LEFT, 1));
    AddSDLEvent(KeyEvent(true, 'a', 4));
    Pump();
    EXPECT_TRUE(native.Deliver().empty());
    EXPECT_TRUE(native.descriptors.empty());
    EXPECT_TRUE(IsLegacyInputEnabled());
    EXPECT_FALSE(IsNativeInputEnabled());
}

TEST_F(SDLEventPumpTest, WithoutAnInputManagerTheGUIStillGetsItsEvents)
{
    SetGameManagerByIndex(kInputManager, nullptr);
    AddSDLEvent(ControllerButton(0, SDL_CONTROLLER_BUTTON_A, true));
    AddSDLEvent(KeyEvent(true, 'a'));
    SDL_Event close = Window(SDL_WINDOWEVENT_CLOSE);
    AddSDLEvent(close);
    EXPECT_EQ(Pump().size(), 1u);
    EXPECT_EQ(player.quits, 1);
    SetGameManagerByIndex(kInputManager, input);
}

TEST(SDLEventPumpNamesTest, ControllerTablesAndControlNames)
{
    const int32_t buttons[] = {0, 1, 2, 3, 6, 8, 7, 9, 10, 4, 5, -1, -1, -1, -1, -1};
    for (int32_t button = 0; button < 16; ++button)
    {
        EXPECT_EQ(ControllerButtonToJoystickButton(button), buttons[button]) << button;
        EXPECT_EQ(IsControllerDPadButton(button), button >= 11 && button <= 14) << button;
    }
    const int32_t axes[] = {0, 1, 3, 4, 2, 5, -1, -1, -1, -1, -1, 7, 7, 6, 6, -1};
    for (int32_t axis = 0; axis < 16; ++axis)
        EXPECT_EQ(ControllerAxisToJoystickAxis(axis), axes[axis]) << axis;
    EXPECT_EQ(ControllerButtonToJoystickButton(-1), -1);
    EXPECT_STREQ(FormatJoystickAxisName(2, 5).c_str(), "joystick 2 axis 5");
    BuildKeyNameMap();
    const struct
    {
        int32_t code;
        const char* name;
    } names[] = {{323, "Left Mouse"}, {324, "Right Mouse"}, {325, "Middle Mouse"}, {326, "mouse 3"}, {97, "a"},
                 {304, "left shift"}, {-1, ""}};
    for (const auto& c : names)
        EXPECT_STREQ(GetMouseOrKeyName(c.code).c_str(), c.name) << c.code;
    DestroyKeyNameMap();
}

TEST(InputDeviceDescriptorTest, TextIsEscapedAsJSONRequires)
{
    EngineString out;
    BeginInputDeviceDescriptor(out, "SDL", "Gamepad", "Pad \"2\" \\ x\n", "", "", "1");
    EXPECT_STREQ(out.c_str(), "{\"interface\":\"SDL\",\"type\":\"Gamepad\",\"product\":\"Pad \\\"2\\\" \\\\ x\\u000a\","
                              "\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"1\"");
}

TEST(SDLEventBuildersTest, BuildersFillOnlyTheirFields)
{
    ResetSDLInputState();
    InputEvent event;
    MakeMouseInputEvent(event, InputEvent::kMouseMove, Vector2f(3.0f, 4.0f), 2, 1, 0);
    EXPECT_EQ(event.button, 0) << "a move has no button";
    EXPECT_EQ(event.delta.x, 3.0f);
    MakeMouseInputEvent(event, InputEvent::kContextClick, Vector2f(5.0f, 4.0f), 2, 0, 0);
    EXPECT_EQ(event.button, 2);
    EXPECT_EQ(event.delta.x, 2.0f);
    MakeMouseInputEvent(event, InputEvent::kKeyDown, Vector2f(5.0f, 4.0f), 2, 0, 0);
    EXPECT_EQ(event.type, InputEvent::kIgnore);
    MakeScrollWheelInputEvent(event, Vector2f(0.0f, 1.0f), Vector2f(9.0f, 9.0f), 4);
    EXPECT_EQ(event.modifiers, 4u);
    MakeMouseInputEvent(event, InputEvent::kMouseDrag, Vector2f(10.0f, 9.0f), 1, 0, 0);
    EXPECT_EQ(event.delta.x, 1.0f) << "the wheel moved the pointer's last position";
    EXPECT_EQ(event.displayIndex, 0);
    EXPECT_EQ(event.clickCount, 0);
    ResetSDLInputState();
}

TEST(ScreenCursorLockTest, LockingSwitchesRelativeModeAndCaptureOnlyWithTheFocus)
{
    ScreenManagerLinux screen;
    ASSERT_TRUE(screen.InitializeHeadless());
    const struct
    {
        int32_t mode;
        bool relative;
        bool capture;
    } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CaptureMouse(false);
        screen.SetCursorLock(c.mode);
        EXPECT_EQ(screen.GetCursorLock(), c.mode);
        EXPECT_EQ(GetRequestedRelativeMouseMode(), c.relative);
        EXPECT_EQ(GetRequestedMouseCapture(), c.capture);
    }
    screen.SetCursorLock(1);
    screen.SetCursorLock(7);
    EXPECT_EQ(screen.GetCursorLock(), 7) << "an unknown mode is only stored";
    EXPECT_TRUE(GetRequestedRelativeMouseMode());
    screen.SetFocus(false);
    EXPECT_EQ(screen.GetCursorLock(), 0);
    EXPECT_FALSE(GetRequestedRelativeMouseMode());
    EXPECT_FALSE(GetRequestedMouseCapture());
}
} // namespace
