#include "Platform/Linux/SDLEventCalls.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "Runtime/Logging/LogMessage.h"

static_assert(sizeof(SDLEventRecord) == sizeof(SDL_Event) && alignof(SDLEventRecord) >= alignof(SDL_Event));
static_assert(kSDLEventNone == SDL_FIRSTEVENT && kSDLEventQuit == SDL_QUIT && kSDLEventWindow == SDL_WINDOWEVENT);
static_assert(kSDLEventKeyDown == SDL_KEYDOWN && kSDLEventKeyUp == SDL_KEYUP && kSDLEventTextInput == SDL_TEXTINPUT);
static_assert(kSDLEventMouseMotion == SDL_MOUSEMOTION && kSDLEventMouseButtonDown == SDL_MOUSEBUTTONDOWN &&
              kSDLEventMouseButtonUp == SDL_MOUSEBUTTONUP && kSDLEventMouseWheel == SDL_MOUSEWHEEL);
static_assert(kSDLEventControllerAxisMotion == SDL_CONTROLLERAXISMOTION &&
              kSDLEventControllerButtonDown == SDL_CONTROLLERBUTTONDOWN &&
              kSDLEventControllerButtonUp == SDL_CONTROLLERBUTTONUP &&
              kSDLEventControllerDeviceAdded == SDL_CONTROLLERDEVICEADDED &&
              kSDLEventControllerDeviceRemoved == SDL_CONTROLLERDEVICEREMOVED);
static_assert(kSDLWindowEventMoved == SDL_WINDOWEVENT_MOVED && kSDLWindowEventResized == SDL_WINDOWEVENT_RESIZED &&
              kSDLWindowEventFocusGained == SDL_WINDOWEVENT_FOCUS_GAINED &&
              kSDLWindowEventFocusLost == SDL_WINDOWEVENT_FOCUS_LOST && kSDLWindowEventClose == SDL_WINDOWEVENT_CLOSE);
static_assert(kSDLMouseButtonLeft == SDL_BUTTON_LEFT && kSDLMouseButtonMiddle == SDL_BUTTON_MIDDLE &&
              kSDLMouseButtonRight == SDL_BUTTON_RIGHT);
static_assert(kSDLMouseLeftMask == SDL_BUTTON_LMASK && kSDLMouseMiddleMask == SDL_BUTTON_MMASK &&
              kSDLMouseRightMask == SDL_BUTTON_RMASK);
static_assert(kSDLModifierShift == KMOD_SHIFT && kSDLModifierControl == KMOD_CTRL && kSDLModifierAlt == KMOD_ALT &&
              kSDLModifierGUI == KMOD_GUI && kSDLModifierCapsLock == KMOD_CAPS);
static_assert(kSDLKeyEscape == SDLK_ESCAPE);
static_assert(kSDLControllerButtonDPadUp == SDL_CONTROLLER_BUTTON_DPAD_UP &&
              kSDLControllerButtonDPadDown == SDL_CONTROLLER_BUTTON_DPAD_DOWN &&
              kSDLControllerButtonDPadLeft == SDL_CONTROLLER_BUTTON_DPAD_LEFT &&
              kSDLControllerButtonDPadRight == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

namespace
{
bool IsEnvironmentVariableSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// SDL fills and reads the record's bytes as its own event union.
SDL_Event* AsSDLEvent(SDLEventRecord& event)
{
    return reinterpret_cast<SDL_Event*>(event.bytes);
}

const SDL_Event& AsSDLEvent(const SDLEventRecord& event)
{
    return *reinterpret_cast<const SDL_Event*>(event.bytes);
}
} // namespace

bool InitSDL()
{
    SDL_SetMainReady();
    if (!IsEnvironmentVariableSet("DISPLAY") && !IsEnvironmentVariableSet("WAYLAND_DISPLAY") &&
        !IsEnvironmentVariableSet("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
    {
        LogPrintf("SDL initialization failed: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void ShutdownSDL()
{
    SDL_Quit();
}

bool IsSDLVideoStarted()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

uint32_t GetSDLTicks()
{
    return SDL_GetTicks();
}

int32_t GetSDLEventSize()
{
    return static_cast<int32_t>(sizeof(SDL_Event));
}

bool PollSDLEvent(SDLEventRecord& event)
{
    return SDL_PollEvent(AsSDLEvent(event)) == 1;
}

void PumpSDLEvents()
{
    SDL_PumpEvents();
}

bool PeekTextInputEvent(SDLEventRecord& event)
{
    return SDL_PeepEvents(AsSDLEvent(event), 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1;
}

void FlushSDLEvent(uint32_t type)
{
    SDL_FlushEvent(type);
}

int32_t TakeSDLEvents(SDLEventRecord* events, int32_t count)
{
    if (events == nullptr || count <= 0)
        return 0;
    const int taken = SDL_PeepEvents(AsSDLEvent(events[0]), count, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    return taken > 0 ? taken : 0;
}

uint32_t GetSDLEventType(const SDLEventRecord& event)
{
    return AsSDLEvent(event).type;
}

void SetSDLEventType(SDLEventRecord& event, uint32_t type)
{
    AsSDLEvent(event)->type = type;
}

uint32_t GetSDLEventTimestamp(const SDLEventRecord& event)
{
    return AsSDLEvent(event).common.timestamp;
}

uint32_t GetSDLWindowEventWindowID(const SDLEventRecord& event)
{
    return AsSDLEvent(event).window.windowID;
}

uint8_t GetSDLWindowEventID(const SDLEventRecord& event)
{
    return AsSDLEvent(event).window.event;
}

int32_t GetSDLWindowEventData1(const SDLEventRecord& event)
{
    return AsSDLEvent(event).window.data1;
}

int32_t GetSDLWindowEventData2(const SDLEventRecord& event)
{
    return AsSDLEvent(event).window.data2;
}

int32_t GetSDLKeySymbol(const SDLEventRecord& event)
{
    return AsSDLEvent(event).key.keysym.sym;
}

uint32_t GetSDLKeyModifiers(const SDLEventRecord& event)
{
    return AsSDLEvent(event).key.keysym.mod;
}

int32_t GetSDLKeyScanCode(const SDLEventRecord& event)
{
    return static_cast<int32_t>(AsSDLEvent(event).key.keysym.scancode);
}

const char* GetSDLTextInputText(const SDLEventRecord& event)
{
    return AsSDLEvent(event).text.text;
}

uint8_t GetSDLMouseButton(const SDLEventRecord& event)
{
    return AsSDLEvent(event).button.button;
}

uint8_t GetSDLMouseClicks(const SDLEventRecord& event)
{
    return AsSDLEvent(event).button.clicks;
}

int32_t GetSDLMouseMotionX(const SDLEventRecord& event)
{
    return AsSDLEvent(event).motion.x;
}

int32_t GetSDLMouseMotionY(const SDLEventRecord& event)
{
    return AsSDLEvent(event).motion.y;
}

int32_t GetSDLMouseMotionXRel(const SDLEventRecord& event)
{
    return AsSDLEvent(event).motion.xrel;
}

int32_t GetSDLMouseMotionYRel(const SDLEventRecord& event)
{
    return AsSDLEvent(event).motion.yrel;
}

uint32_t GetSDLMouseMotionState(const SDLEventRecord& event)
{
    return AsSDLEvent(event).motion.state;
}

int32_t GetSDLMouseWheelX(const SDLEventRecord& event)
{
    return AsSDLEvent(event).wheel.x;
}

int32_t GetSDLMouseWheelY(const SDLEventRecord& event)
{
    return AsSDLEvent(event).wheel.y;
}

int32_t GetSDLControllerAxisWhich(const SDLEventRecord& event)
{
    return AsSDLEvent(event).caxis.which;
}

uint8_t GetSDLControllerAxis(const SDLEventRecord& event)
{
    return AsSDLEvent(event).caxis.axis;
}

int16_t GetSDLControllerAxisValue(const SDLEventRecord& event)
{
    return AsSDLEvent(event).caxis.value;
}

int32_t GetSDLControllerButtonWhich(const SDLEventRecord& event)
{
    return AsSDLEvent(event).cbutton.which;
}

uint8_t GetSDLControllerButton(const SDLEventRecord& event)
{
    return AsSDLEvent(event).cbutton.button;
}

int32_t GetSDLControllerDeviceWhich(const SDLEventRecord& event)
{
    return AsSDLEvent(event).cdevice.which;
}
