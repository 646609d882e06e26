#include "Platform/Linux/SDLEventPump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "Platform/Linux/Input/InputEventQueue.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/SDLControllerCalls.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLGamepadDevices.h"
#include "Platform/Linux/SDLInputDevices.h"
#include "Platform/Linux/SDLKeyCodeMaps.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenInputCalls.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"

namespace
{
// The "joystick button %d" keys set in this pump: the OR of the states
// reported for each, applied by the flush in ascending name order.
struct AnyJoystickButton
{
    EngineString name;
    uint8_t pressed;
};

using OpenControllerMap =
    std::map<int32_t, SDL_GameController*, std::less<int32_t>,
             GameManagerAllocator<std::pair<const int32_t, SDL_GameController*>, kMemInput>>;

struct SDLInputState
{
    bool legacyInputEnabled = true;
    bool nativeInputEnabled = false;
    // The start runs again once the window exists; the keyboard and mouse
    // are reported once, or the native side would list each twice.
    bool nativeDevicesReported = false;
    uint32_t modifiers = 0;
    Vector2f lastMousePosition{0.0f, 0.0f};
    Vector2f mouseDeltaSum{0.0f, 0.0f};
    Vector2f scrollDeltaSum{0.0f, 0.0f};
    OpenControllerMap openControllers;
    std::vector<AnyJoystickButton, GameManagerAllocator<AnyJoystickButton, kMemInput>> anyJoystickButtons;
};

struct InputEventBuilderState
{
    int64_t lastMouseDownTime = 0;
    int64_t lastMouseUpTime = 0;
    Vector2f lastPointerPosition{0.0f, 0.0f};
};

// Main thread only, like the main loop that pumps.
SDLInputState g_State;
InputEventBuilderState g_Builder;
SDLEventPumpCalls g_Calls;

constexpr int64_t kDoubleClickMs = 250;
constexpr KeyCode kFirstMouseKey = 323;
constexpr int32_t kDPadVerticalAxis = 7;
constexpr int32_t kDPadHorizontalAxis = 6;

// SDL's controller buttons 0 to 10 as joystick buttons; the d-pad (11 to 14) is an axis.
constexpr int32_t kControllerButtonToJoystickButton[] = {0, 1, 2, 3, 6, 8, 7, 9, 10, 4, 5};
constexpr int32_t kControllerAxisToJoystickAxis[] = {0, 1, 3, 4, 2, 5};

// A pass's events, taken out of SDL's queue a batch at a time: one lock per
// batch instead of one per event, and a key press finds its text here rather
// than by a search of SDL's whole queue per press. Kept between passes, so a
// pass allocates nothing once the buffer has grown to the largest burst.
struct PumpPass
{
    dynamic_array<SDLEventRecord> events{kMemInput};
    // The event being dispatched.
    size_t current = 0;
    // No text event that a key press could still take lies between the
    // current event and this index.
    size_t textCursor = 0;
    bool active = false;
};
PumpPass g_Pass;

constexpr int kSDLEventBatch = 128;
// What a slot whose text event a key press took becomes: no event type.
constexpr uint32_t kTakenEventType = kSDLEventNone;

// Everything SDL has queued, after one pump of its event sources; the count.
size_t TakeQueuedSDLEvents()
{
    dynamic_array<SDLEventRecord>& events = g_Pass.events;
    events.clear();
    PumpSDLEvents();
    for (;;)
    {
        const size_t at = events.size();
        if (!events.resize_uninitialized(at + kSDLEventBatch))
            break;
        const int32_t taken = TakeSDLEvents(events.data() + at, kSDLEventBatch);
        events.resize_uninitialized(at + static_cast<size_t>(taken));
        if (taken < kSDLEventBatch)
            break;
    }
    return events.size();
}

// The first text event waiting behind the key press being dispatched: in the
// pass's events first, then in what SDL queued since they were taken.
bool TakeTextOfKeyPress(SDLEventRecord& text)
{
    if (g_Pass.active)
    {
        dynamic_array<SDLEventRecord>& events = g_Pass.events;
        size_t at = std::max(g_Pass.textCursor, g_Pass.current + 1);
        for (; at < events.size(); ++at)
        {
            if (GetSDLEventType(events[at]) != kSDLEventTextInput)
                continue;
            text = events[at];
            SetSDLEventType(events[at], kTakenEventType);
            g_Pass.textCursor = at + 1;
            return true;
        }
        g_Pass.textCursor = events.size();
    }
    return PeekTextInputEvent(text);
}

InputManager* LegacyInputManager()
{
    return g_State.legacyInputEnabled ? InputManagerInstance() : nullptr;
}

void PushInputEvent(const InputEvent& event)
{
    if (InputEventQueue* queue = InputEventQueueInstance())
        queue->PushBack(event);
}

float RenderingHeight()
{
    const ScreenManagerLinux* screen = GetScreenManagerPtr();
    return screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}

void RequestQuit()
{
    if (InputManager* input = InputManagerInstance())
        input->quitRequested = true;
    if (g_Calls.requestQuit != nullptr)
        g_Calls.requestQuit();
}

void FocusChanged(bool focused)
{
    if (g_Calls.focusChanged != nullptr)
        g_Calls.focusChanged(focused);
}

void HandleWindowEvent(const SDLEventRecord& event)
{
    ScreenManagerLinux* screen = GetScreenManagerPtr();
    switch (GetSDLWindowEventID(event))
    {
    case kSDLWindowEventMoved:
        if (screen != nullptr)
        {
            const int32_t display = GetWindowDisplayIndex(GetSDLWindowFromID(GetSDLWindowEventWindowID(event)));
            // A window SDL no longer knows has no display to move to.
            if (display >= 0)
                screen->SetCurrentDisplay(display);
        }
        break;
    case kSDLWindowEventResized:
        if (screen != nullptr)
            screen->OnWindowResized(GetSDLWindowEventData1(event), GetSDLWindowEventData2(event));
        break;
    case kSDLWindowEventFocusGained:
        FocusChanged(true);
        break;
    case kSDLWindowEventFocusLost:
        FocusChanged(false);
        break;
    case kSDLWindowEventClose:
        RequestQuit();
        break;
    default:
        break;
    }
}

void SetAnyJoystickButton(int32_t button, bool pressed)
{
    char name[100];
    std::snprintf(name, sizeof name, "joystick button %d", button);
    auto& buttons = g_State.anyJoystickButtons;
    size_t at = 0;
    while (at < buttons.size() && std::strcmp(buttons[at].name.c_str(), name) < 0)
        ++at;
    if (at == buttons.size() || std::strcmp(buttons[at].name.c_str(), name) != 0)
    {
        buttons.insert(buttons.begin() + static_cast<std::ptrdiff_t>(at),
                       AnyJoystickButton{EngineString(name, std::strlen(name), kMemInput), 0});
    }
    buttons[at].pressed |= pressed ? 1 : 0;
}

void FlushIntoInputManager()
{
    InputManager* input = InputManagerInstance();
    if (input != nullptr)
    {
        input->mouseDelta = g_State.mouseDeltaSum;
        input->mouseScrollDelta = g_State.scrollDeltaSum;
        input->mousePosition = g_State.lastMousePosition;
    }
    g_State.mouseDeltaSum = Vector2f(0.0f, 0.0f);
    g_State.scrollDeltaSum = Vector2f(0.0f, 0.0f);
    // Without an input manager the buttons wait for the next pump.
    if (input == nullptr)
        return;
    for (const AnyJoystickButton& button : g_State.anyJoystickButtons)
        input->SetKeyState(StringToKey(button.name), button.pressed != 0);
    g_State.anyJoystickButtons.clear();
}

void DispatchEvent(const SDLEventRecord& event)
{
    const bool native = g_State.nativeInputEnabled;
    const bool legacy = g_State.legacyInputEnabled;
    const uint32_t type = GetSDLEventType(event);
    switch (type)
    {
    case kSDLEventQuit:
        RequestQuit();
        break;
    case kSDLEventWindow:
        HandleWindowEvent(event);
        break;
    case kSDLEventKeyDown:
    case kSDLEventKeyUp:
        HandleSDLKeyEvent(event, type == kSDLEventKeyDown);
        if (native)
            QueueNativeKeyEvent(event);
        break;
    case kSDLEventTextInput:
        if (native)
            QueueNativeTextEvent(event);
        break;
    case kSDLEventMouseMotion:
        HandleSDLMouseMotionEvent(event);
        if (native)
            ForwardMouseMotionToNativeInput(event);
        break;
    case kSDLEventMouseButtonDown:
    case kSDLEventMouseButtonUp:
        HandleSDLMouseButtonEvent(event, type == kSDLEventMouseButtonDown);
        if (native)
            ForwardMouseButtonToNativeInput(event);
        break;
    case kSDLEventMouseWheel:
        HandleSDLMouseWheelEvent(event);
        if (native)
            ForwardMouseWheelToNativeInput(event);
        break;
    case kSDLEventControllerAxisMotion:
        if (legacy)
            HandleSDLControllerAxisEvent(event);
        if (native)
            QueueSDLGamepadAxis(event);
        break;
    case kSDLEventControllerButtonDown:
    case kSDLEventControllerButtonUp:
        if (legacy)
            HandleSDLControllerButtonEvent(event, type == kSDLEventControllerButtonDown);
        if (native)
            QueueSDLGamepadButton(event);
        break;
    case kSDLEventControllerDeviceAdded:
        if (legacy)
            HandleSDLControllerAdded(event);
        if (native)
            AddSDLGamepadDevice(event);
        break;
    case kSDLEventControllerDeviceRemoved:
        if (legacy)
            HandleSDLControllerRemoved(event);
        if (native)
            RemoveSDLGamepadDevice(event);
        break;
    default:
        break;
    }
}
} // namespace

SDLEventPumpCalls& GetSDLEventPumpCalls()
{
    return g_Calls;
}

uint32_t SDLModifiersToInputModifiers(uint32_t sdlModifiers)
{
    uint32_t modifiers = 0;
    if ((sdlModifiers & kSDLModifierControl) != 0)
        modifiers |= InputEvent::kControl;
    if ((sdlModifiers & kSDLModifierShift) != 0)
        modifiers |= InputEvent::kShift;
    if ((sdlModifiers & kSDLModifierCapsLock) != 0)
        modifiers |= InputEvent::kCapsLock;
    if ((sdlModifiers & kSDLModifierAlt) != 0)
        modifiers |= InputEvent::kAlt;
    if ((sdlModifiers & kSDLModifierGUI) != 0)
        modifiers |= InputEvent::kCommand;
    return modifiers;
}

void ProcessSDLEvents()
{
    if (!IsSDLVideoStarted() || g_Pass.active)
        return;
    // Until a pump of SDL's sources brings nothing more, as a poll per event would.
    while (TakeQueuedSDLEvents() != 0)
    {
        const SDLEventClockPass clock;
        g_Pass.active = true;
        g_Pass.textCursor = 0;
        dynamic_array<SDLEventRecord>& events = g_Pass.events;
        for (size_t i = 0; i < events.size(); ++i)
        {
            g_Pass.current = i;
            const SDLEventRecord& event = events[i];
            const uint32_t type = GetSDLEventType(event);
            if (type == kTakenEventType)
                continue;
            const bool paused = g_Calls.isPlayerPaused != nullptr && g_Calls.isPlayerPaused();
            if (paused)
            {
                // Paused, only the window's own events count; SDL's quit event
                // (a termination signal among them) must still end the player.
                if (type == kSDLEventWindow)
                    HandleWindowEvent(event);
                else if (type == kSDLEventQuit)
                    RequestQuit();
                continue;
            }
            DispatchEvent(event);
        }
        g_Pass.active = false;
    }
    if (g_State.legacyInputEnabled)
        FlushIntoInputManager();
}

void InitSDLInput(const SDLInputSwitches* switches)
{
    if (switches != nullptr)
    {
        if (switches->enableNativeBackends)
        {
            g_State.nativeInputEnabled = true;
            if (!g_State.nativeDevicesReported)
            {
                ReportSDLMouseDevice();
                ReportSDLKeyboardDevice();
                g_State.nativeDevicesReported = true;
            }
        }
        if (switches->disableOldInputManager)
        {
            LogPrintf("Disable old input system\n");
            g_State.legacyInputEnabled = false;
            return;
        }
    }
    g_State.mouseDeltaSum = Vector2f(0.0f, 0.0f);
    g_State.lastMousePosition = Vector2f(0.0f, 0.0f);
    g_State.scrollDeltaSum = Vector2f(0.0f, 0.0f);
}

void ShutdownSDLInput()
{
    ReleaseSDLGamepadDevices();
    // The keyboard and mouse stay registered: their back end has nothing to release.
}

void ResetSDLInputState()
{
    g_State.legacyInputEnabled = true;
    g_State.nativeInputEnabled = false;
    g_State.nativeDevicesReported = false;
    g_State.modifiers = 0;
    g_State.lastMousePosition = Vector2f(0.0f, 0.0f);
    g_State.mouseDeltaSum = Vector2f(0.0f, 0.0f);
    g_State.scrollDeltaSum = Vector2f(0.0f, 0.0f);
    g_State.openControllers.clear();
    g_State.anyJoystickButtons.clear();
    g_Builder = InputEventBuilderState();
    g_Pass.events.FreeStorage();
}

bool IsLegacyInputEnabled()
{
    return g_State.legacyInputEnabled;
}

bool IsNativeInputEnabled()
{
    return g_State.nativeInputEnabled;
}

uint32_t GetSDLInputModifiers()
{
    return g_State.modifiers;
}

Vector2f GetSDLLastMousePosition()
{
    return g_State.lastMousePosition;
}

Vector2f GetSDLMouseDeltaSum()
{
    return g_State.mouseDeltaSum;
}

Vector2f GetSDLScrollDeltaSum()
{
    return g_State.scrollDeltaSum;
}

void ResetSDLInputAxes()
{
    g_State.mouseDeltaSum = Vector2f(0.0f, 0.0f);
    if (!g_State.legacyInputEnabled)
        return;
    const ScreenInputCalls& calls = GetScreenInputCalls();
    if (calls.resetInputAxes != nullptr)
        calls.resetInputAxes();
}

void GetSDLJoystickNames(std::vector<EngineString>& names)
{
    names.clear();
    for (const auto& [instance, controller] : g_State.openControllers)
    {
        const char* name = GameControllerName(controller);
        names.emplace_back(name != nullptr ? name : "");
    }
}

bool IsSDLJoystickPreconfigured(const EngineString& name)
{
    for (const auto& [instance, controller] : g_State.openControllers)
    {
        const char* controllerName = GameControllerName(controller);
        if (controllerName != nullptr && std::strlen(controllerName) == name.size() &&
            std::memcmp(controllerName, name.c_str(), name.size()) == 0)
            return true;
    }
    return false;
}

int32_t ControllerButtonToJoystickButton(int32_t button)
{
    if (button < 0 || button >= static_cast<int32_t>(std::size(kControllerButtonToJoystickButton)))
        return -1;
    return kControllerButtonToJoystickButton[button];
}

int32_t ControllerAxisToJoystickAxis(int32_t axis)
{
    if (axis >= 0 && axis < static_cast<int32_t>(std::size(kControllerAxisToJoystickAxis)))
        return kControllerAxisToJoystickAxis[axis];
    if (axis == kSDLControllerButtonDPadUp || axis == kSDLControllerButtonDPadDown)
        return kDPadVerticalAxis;
    if (axis == kSDLControllerButtonDPadLeft || axis == kSDLControllerButtonDPadRight)
        return kDPadHorizontalAxis;
    return -1;
}

bool IsControllerDPadButton(int32_t button)
{
    return button >= kSDLControllerButtonDPadUp && button <= kSDLControllerButtonDPadRight;
}

EngineString FormatJoystickAxisName(int32_t joystick, int32_t axis)
{
    return PrintfToString("joystick %d axis %d", joystick, axis);
}

EngineString GetMouseOrKeyName(int32_t keyCode)
{
    switch (keyCode)
    {
    case 323:
        return EngineString("Left Mouse");
    case 324:
        return EngineString("Right Mouse");
    case 325:
        return EngineString("Middle Mouse");
    default:
        return KeyToString(keyCode);
    }
}

void HandleSDLKeyEvent(const SDLEventRecord& event, bool pressed)
{
    const int32_t symbol = GetSDLKeySymbol(event);
    const KeyCode keyCode = SDLKeyToKeyCode(symbol);
    uint32_t character = static_cast<uint32_t>(SDLKeypadKeyToCharacter(symbol));
    g_State.modifiers = SDLModifiersToInputModifiers(GetSDLKeyModifiers(event));
    InputManager* input = LegacyInputManager();
    if (pressed)
    {
        // The key's text follows it in SDL's queue; the GUI event carries it.
        SDLEventRecord text;
        if (TakeTextOfKeyPress(text))
        {
            const char* typed = GetSDLTextInputText(text);
            if (input != nullptr && typed[0] != '\0')
                input->inputString.append(typed);
            character = DecodeFirstUTF8CodePoint(typed);
        }
        else if (input != nullptr && (keyCode == 8 || keyCode == 13))
            input->inputString.push_back(static_cast<char>(keyCode));
    }
    if (input != nullptr && keyCode != 0 && !(input->GetEatKeyPressOnTextFieldFocus() && input->GetTextFieldInput()))
        input->SetKeyState(keyCode, pressed);
    InputEvent gui;
    MakeKeyInputEvent(gui, pressed ? InputEvent::kKeyDown : InputEvent::kKeyUp, keyCode, character,
                      g_State.modifiers, g_State.lastMousePosition);
    if (keyCode != 0 || gui.character != 0)
        PushInputEvent(gui);
}

void HandleSDLMouseButtonEvent(const SDLEventRecord& event, bool pressed)
{
    int32_t button = GetSDLMouseButton(event);
    if (button == kSDLMouseButtonLeft)
        button = 0;
    else if (button == kSDLMouseButtonRight)
        button = 1;
    if (InputManager* input = LegacyInputManager())
        input->SetKeyState(kFirstMouseKey + button, pressed);
    const Vector2f position(g_State.lastMousePosition.x, RenderingHeight() - g_State.lastMousePosition.y);
    InputEvent gui;
    MakeMouseInputEvent(gui, pressed ? InputEvent::kMouseDown : InputEvent::kMouseUp, position, button,
                        g_State.modifiers, GetSDLEventTimestamp(event));
    PushInputEvent(gui);
}

void HandleSDLMouseMotionEvent(const SDLEventRecord& event)
{
    Vector2f position(static_cast<float>(GetSDLMouseMotionX(event)), static_cast<float>(GetSDLMouseMotionY(event)));
    if (const ScreenManagerLinux* screen = GetScreenManagerPtr())
        position = screen->WindowToRenderPosition(position);
    const uint32_t held = GetSDLMouseMotionState(event);
    const bool dragging = (held & (kSDLMouseLeftMask | kSDLMouseMiddleMask | kSDLMouseRightMask)) != 0;
    const int32_t button = ((held & kSDLMouseRightMask) != 0 ? 1 : 0) + ((held & kSDLMouseMiddleMask) != 0 ? 2 : 0);
    g_State.mouseDeltaSum.x += static_cast<float>(GetSDLMouseMotionXRel(event));
    g_State.mouseDeltaSum.y -= static_cast<float>(GetSDLMouseMotionYRel(event));
    g_State.lastMousePosition = Vector2f(position.x, RenderingHeight() - position.y);
    // Less than a whole pixel of movement makes no GUI event.
    if (static_cast<int64_t>(g_State.mouseDeltaSum.x) == 0 && static_cast<int64_t>(g_State.mouseDeltaSum.y) == 0)
        return;
    InputEvent gui;
    MakeMouseInputEvent(gui, dragging ? InputEvent::kMouseDrag : InputEvent::kMouseMove, position, button,
                        g_State.modifiers, GetSDLEventTimestamp(event));
    PushInputEvent(gui);
}

void HandleSDLMouseWheelEvent(const SDLEventRecord& event)
{
    const int32_t wheelX = GetSDLMouseWheelX(event);
    const int32_t wheelY = GetSDLMouseWheelY(event);
    if (wheelX == 0 && wheelY == 0)
        return;
    g_State.scrollDeltaSum.y += 0.5f * static_cast<float>(wheelY);
    g_State.scrollDeltaSum.x += 0.5f * static_cast<float>(wheelX);
    InputEvent gui;
    MakeScrollWheelInputEvent(gui, g_State.scrollDeltaSum, g_State.lastMousePosition, g_State.modifiers);
    PushInputEvent(gui);
}

void HandleSDLControllerAxisEvent(const SDLEventRecord& event)
{
    InputManager* input = InputManagerInstance();
    if (input == nullptr)
        return;
    const int32_t axis = ControllerAxisToJoystickAxis(GetSDLControllerAxis(event));
    if (axis < 0)
        return;
    input->SetJoystickAxis(GetSDLControllerAxisWhich(event) + 1, axis,
                           static_cast<float>(GetSDLControllerAxisValue(event)) / 32767.0f);
}

void HandleSDLControllerButtonEvent(const SDLEventRecord& event, bool pressed)
{
    InputManager* input = InputManagerInstance();
    if (input == nullptr)
        return;
    const int32_t joystick = GetSDLControllerButtonWhich(event) + 1;
    const int32_t sdlButton = GetSDLControllerButton(event);
    if (IsControllerDPadButton(sdlButton))
    {
        const bool vertical =
            sdlButton == kSDLControllerButtonDPadUp || sdlButton == kSDLControllerButtonDPadDown;
        const bool negative =
            sdlButton == kSDLControllerButtonDPadUp || sdlButton == kSDLControllerButtonDPadLeft;
        const float value = pressed ? (negative ? -1.0f : 1.0f) : 0.0f;
        input->SetJoystickAxis(joystick, vertical ? kDPadVerticalAxis : kDPadHorizontalAxis, value);
        return;
    }
    int32_t button = ControllerButtonToJoystickButton(sdlButton);
    if (button < 0)
        button = 0;
    char name[100];
    std::snprintf(name, sizeof name, "joystick %d button %d", joystick, button);
    input->SetKeyState(StringToKey(name), pressed);
    SetAnyJoystickButton(button, pressed);
}

void HandleSDLControllerAdded(const SDLEventRecord& event)
{
    if (InputManagerInstance() == nullptr)
        return;
    const int32_t deviceIndex = GetSDLControllerDeviceWhich(event);
    if (!IsGameController(deviceIndex))
        return;
    SDL_GameController* controller = OpenGameController(deviceIndex);
    if (controller == nullptr)
        return;
    const int32_t instance = GameControllerInstanceID(controller);
    auto found = g_State.openControllers.find(instance);
    if (found != g_State.openControllers.end())
    {
        // SDL counts the opens of one device: the reference held before goes.
        CloseGameController(found->second);
        found->second = controller;
        return;
    }
    g_State.openControllers.emplace(instance, controller);
}

void HandleSDLControllerRemoved(const SDLEventRecord& event)
{
    if (InputManagerInstance() == nullptr)
        return;
    auto found = g_State.openControllers.find(GetSDLControllerDeviceWhich(event));
    if (found == g_State.openControllers.end())
        return;
    CloseGameController(found->second);
    g_State.openControllers.erase(found);
}

void MakeKeyInputEvent(InputEvent& event, InputEvent::Type type, KeyCode keyCode, uint32_t character,
                       uint32_t modifiers, Vector2f position)
{
    event = InputEvent();
    event.type = type;
    event.keyCode = static_cast<uint16_t>(keyCode);
    event.character = static_cast<uint16_t>(character);
    event.mousePosition = position;
    switch (keyCode)
    {
    case 305:
    case 306:
        modifiers |= InputEvent::kControl;
        break;
    case 303:
    case 304:
        modifiers |= InputEvent::kShift;
        break;
    case 301:
        modifiers |= InputEvent::kCapsLock;
        break;
    case 307:
    case 308:
        modifiers |= InputEvent::kAlt;
        break;
    case 311:
    case 312:
        modifiers |= InputEvent::kCommand;
        break;
    default:
        break;
    }
    if (keyCode == 8 || keyCode == 127 || (keyCode >= 273 && keyCode <= 314))
    {
        modifiers |= InputEvent::kFunctionKey;
        event.character = 0;
    }
    else if (event.character == 13)
        event.character = 10;
    event.modifiers = modifiers;
}

void MakeMouseInputEvent(InputEvent& event, InputEvent::Type type, Vector2f position, int32_t button,
                         uint32_t modifiers, int64_t timeStampMs)
{
    event = InputEvent();
    event.type = type;
    switch (type)
    {
    case InputEvent::kMouseDown:
    case InputEvent::kMouseUp: {
        int64_t& last = type == InputEvent::kMouseDown ? g_Builder.lastMouseDownTime : g_Builder.lastMouseUpTime;
        event.button = button;
        // Unsigned, so that a clock gone backwards counts as far apart.
        const uint64_t sinceLast = static_cast<uint64_t>(timeStampMs) - static_cast<uint64_t>(last);
        event.clickCount = button == 0 && sinceLast < static_cast<uint64_t>(kDoubleClickMs) ? 2 : 1;
        if (button == 0)
            last = timeStampMs;
        break;
    }
    case InputEvent::kMouseMove:
        event.button = 0;
        break;
    case InputEvent::kMouseDrag:
    case InputEvent::kDragUpdated:
    case InputEvent::kDragPerform:
    case InputEvent::kContextClick:
        event.button = button;
        break;
    default:
        event.type = InputEvent::kIgnore;
        break;
    }
    event.mousePosition = position;
    event.delta = position - g_Builder.lastPointerPosition;
    g_Builder.lastPointerPosition = position;
    event.modifiers = modifiers;
}

void MakeScrollWheelInputEvent(InputEvent& event, Vector2f delta, Vector2f position, uint32_t modifiers)
{
    event = InputEvent();
    event.type = InputEvent::kScrollWheel;
    event.delta = delta;
    event.modifiers = modifiers;
    event.mousePosition = position;
    g_Builder.lastPointerPosition = position;
}
