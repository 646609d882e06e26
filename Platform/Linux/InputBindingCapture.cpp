#include "Platform/Linux/InputBindingCapture.h"

#include <SDL2/SDL.h>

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
    if (button == SDL_BUTTON_LEFT)
        return kCaptureLeftMouseKey;
    if (button == SDL_BUTTON_RIGHT)
        return kCaptureRightMouseKey;
    return static_cast<KeyCode>(kCaptureLeftMouseKey + button);
}

enum class CaptureStep
{
    kGoOn,
    kChosen,
    kEnded,
};

CaptureStep HandleCaptureEvent(const SDL_Event& event, bool joystickMode, InputBindingChoice& choice)
{
    switch (event.type)
    {
    case SDL_QUIT:
        return CaptureStep::kEnded;
    case SDL_KEYDOWN:
        if (joystickMode)
            // The prompt offers Escape as the way out of a joystick capture.
            return event.key.keysym.sym == SDLK_ESCAPE ? CaptureStep::kEnded : CaptureStep::kGoOn;
        choice.keyCode = SDLKeyToKeyCode(event.key.keysym.sym);
        return CaptureStep::kChosen;
    case SDL_MOUSEBUTTONDOWN:
        if (joystickMode)
            return CaptureStep::kGoOn;
        choice.keyCode = CaptureMouseButtonToKey(event.button.button);
        return CaptureStep::kChosen;
    case SDL_CONTROLLERBUTTONDOWN:
    {
        const int32_t button = event.cbutton.button;
        if (joystickMode && IsControllerDPadButton(button))
        {
            choice.joystickInstance = event.cbutton.which;
            choice.joystickAxis = ControllerAxisToJoystickAxis(button);
            return CaptureStep::kChosen;
        }
        const int32_t joystickButton = ControllerButtonToJoystickButton(button);
        if (joystickMode || joystickButton < 0)
            return CaptureStep::kGoOn;
        choice.keyCode = static_cast<KeyCode>(kCaptureJoystickButtonBase + joystickButton);
        return CaptureStep::kChosen;
    }
    case SDL_CONTROLLERAXISMOTION:
    {
        if (!joystickMode || (event.caxis.value >= kCaptureAxisLowLimit && event.caxis.value <= kCaptureAxisHighLimit))
            return CaptureStep::kGoOn;
        const int32_t axis = ControllerAxisToJoystickAxis(event.caxis.axis);
        if (axis < 0)
            return CaptureStep::kGoOn;
        choice.joystickInstance = event.caxis.which;
        choice.joystickAxis = axis;
        return CaptureStep::kChosen;
    }
    case SDL_CONTROLLERDEVICEADDED:
        HandleSDLControllerAdded(event.cdevice);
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
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_KEYDOWN);
    SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
    SDL_FlushEvent(SDL_CONTROLLERBUTTONDOWN);
    SDL_FlushEvent(SDL_CONTROLLERAXISMOTION);
    return true;
}

InputBindingChoice InputBindingCapture::Run(bool joystickMode)
{
    InputBindingChoice choice;
    if (m_Window == nullptr)
        return choice;
    SDL_Event* event = static_cast<SDL_Event*>(
        AllocateMemory(sizeof(SDL_Event), alignof(SDL_Event), kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    for (;;)
    {
        if (SDL_PollEvent(event) == 0)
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
