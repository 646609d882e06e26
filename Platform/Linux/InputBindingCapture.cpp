#include "Platform/Linux/InputBindingCapture.h"

#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Platform/Linux/SDLKeyCodeMaps.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr KeyCode kCaptureLeftMouseKey = 323;
constexpr KeyCode kCaptureRightMouseKey = 324;
constexpr KeyCode kCaptureJoystickButtonBase = 330;
// A stick counts as moved beyond half its travel.
constexpr int32_t kCaptureAxisLowLimit = -16384;
constexpr int32_t kCaptureAxisHighLimit = 16383;

KeyCode CaptureMouseButtonToKey(uint8_t button)
{
    if (button == kSDLMouseButtonLeft)
        return kCaptureLeftMouseKey;
    if (button == kSDLMouseButtonRight)
        return kCaptureRightMouseKey;
    return static_cast<KeyCode>(kCaptureLeftMouseKey + button);
}

enum class CaptureStep
{
    kGoOn,
    kChosen,
    kEnded,
};

CaptureStep HandleCaptureEvent(const SDLEventRecord& event, bool joystickMode, InputBindingChoice& choice)
{
    switch (GetSDLEventType(event))
    {
    case kSDLEventQuit:
        return CaptureStep::kEnded;
    case kSDLEventKeyDown:
        if (joystickMode)
            // The prompt offers Escape as the way out of a joystick capture.
            return GetSDLKeySymbol(event) == kSDLKeyEscape ? CaptureStep::kEnded : CaptureStep::kGoOn;
        choice.keyCode = SDLKeyToKeyCode(GetSDLKeySymbol(event));
        return CaptureStep::kChosen;
    case kSDLEventMouseButtonDown:
        if (joystickMode)
            return CaptureStep::kGoOn;
        choice.keyCode = CaptureMouseButtonToKey(GetSDLMouseButton(event));
        return CaptureStep::kChosen;
    case kSDLEventControllerButtonDown:
    {
        const int32_t button = GetSDLControllerButton(event);
        if (joystickMode && IsControllerDPadButton(button))
        {
            choice.joystickInstance = GetSDLControllerButtonWhich(event);
            choice.joystickAxis = ControllerAxisToJoystickAxis(button);
            return CaptureStep::kChosen;
        }
        const int32_t joystickButton = ControllerButtonToJoystickButton(button);
        if (joystickMode || joystickButton < 0)
            return CaptureStep::kGoOn;
        choice.keyCode = static_cast<KeyCode>(kCaptureJoystickButtonBase + joystickButton);
        return CaptureStep::kChosen;
    }
    case kSDLEventControllerAxisMotion:
    {
        const int32_t value = GetSDLControllerAxisValue(event);
        if (!joystickMode || (value >= kCaptureAxisLowLimit && value <= kCaptureAxisHighLimit))
            return CaptureStep::kGoOn;
        const int32_t axis = ControllerAxisToJoystickAxis(GetSDLControllerAxis(event));
        if (axis < 0)
            return CaptureStep::kGoOn;
        choice.joystickInstance = GetSDLControllerAxisWhich(event);
        choice.joystickAxis = axis;
        return CaptureStep::kChosen;
    }
    case kSDLEventControllerDeviceAdded:
        HandleSDLControllerAdded(event);
        return CaptureStep::kGoOn;
    default:
        return CaptureStep::kGoOn;
    }
}
} // namespace

InputBindingCapture::~InputBindingCapture()
{
    Close();
}

bool InputBindingCapture::Open(const char* prompt)
{
    Close();
    m_Window = CreateCaptureWindow(prompt, kCaptureWindowWidth, kCaptureWindowHeight);
    if (m_Window == nullptr)
        return false;
    m_Renderer = CreateWindowRenderer(m_Window);
    SetRenderDrawColor(m_Renderer, 255, 0, 255, 255);
    RenderClear(m_Renderer);
    RenderPresent(m_Renderer);
    PumpSDLEvents();
    FlushSDLEvent(kSDLEventKeyDown);
    FlushSDLEvent(kSDLEventMouseButtonDown);
    FlushSDLEvent(kSDLEventControllerButtonDown);
    FlushSDLEvent(kSDLEventControllerAxisMotion);
    return true;
}

InputBindingChoice InputBindingCapture::Run(bool joystickMode)
{
    InputBindingChoice choice;
    if (m_Window == nullptr)
        return choice;
    SDLEventRecord* event = static_cast<SDLEventRecord*>(AllocateMemory(
        static_cast<size_t>(GetSDLEventSize()), alignof(SDLEventRecord), kMemTempAlloc, kAllocateOptionNone, __FILE__,
        __LINE__));
    for (;;)
    {
        if (!PollSDLEvent(*event))
            continue;
        const CaptureStep step = HandleCaptureEvent(*event, joystickMode, choice);
        if (step == CaptureStep::kGoOn)
            continue;
        choice.chosen = step == CaptureStep::kChosen;
        break;
    }
    FreeMemory(event, kMemTempAlloc);
    return choice;
}

void InputBindingCapture::Close()
{
    DestroyWindowRenderer(m_Renderer);
    m_Renderer = nullptr;
    DestroySDLWindow(m_Window);
    m_Window = nullptr;
}
