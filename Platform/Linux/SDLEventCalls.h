#pragma once
// SDL's start and end, its clock and its event queue, one small function per
// operation, so that no other file of the engine sees SDL's types or headers.
// Event records are held as SDL's bytes and read through the accessors below,
// each named for the SDL field it reads. No state is kept.
#include <cstdint>

// SDL's event record, by its bytes only.
struct SDLEventRecord
{
    alignas(8) uint8_t bytes[56];
};

// SDL's numbering of the event types the engine reads.
// No event: what a slot whose event was taken becomes.
inline constexpr uint32_t kSDLEventNone = 0;
inline constexpr uint32_t kSDLEventQuit = 0x100;
inline constexpr uint32_t kSDLEventWindow = 0x200;
inline constexpr uint32_t kSDLEventKeyDown = 0x300;
inline constexpr uint32_t kSDLEventKeyUp = 0x301;
inline constexpr uint32_t kSDLEventTextInput = 0x303;
inline constexpr uint32_t kSDLEventMouseMotion = 0x400;
inline constexpr uint32_t kSDLEventMouseButtonDown = 0x401;
inline constexpr uint32_t kSDLEventMouseButtonUp = 0x402;
inline constexpr uint32_t kSDLEventMouseWheel = 0x403;
inline constexpr uint32_t kSDLEventControllerAxisMotion = 0x650;
inline constexpr uint32_t kSDLEventControllerButtonDown = 0x651;
inline constexpr uint32_t kSDLEventControllerButtonUp = 0x652;
inline constexpr uint32_t kSDLEventControllerDeviceAdded = 0x653;
inline constexpr uint32_t kSDLEventControllerDeviceRemoved = 0x654;

// What happened to a window, in a window event.
inline constexpr uint8_t kSDLWindowEventMoved = 4;
inline constexpr uint8_t kSDLWindowEventResized = 5;
inline constexpr uint8_t kSDLWindowEventFocusGained = 12;
inline constexpr uint8_t kSDLWindowEventFocusLost = 13;
inline constexpr uint8_t kSDLWindowEventClose = 14;

// SDL's mouse buttons and the bits of the held-button state.
inline constexpr uint8_t kSDLMouseButtonLeft = 1;
inline constexpr uint8_t kSDLMouseButtonMiddle = 2;
inline constexpr uint8_t kSDLMouseButtonRight = 3;
inline constexpr uint32_t kSDLMouseLeftMask = 0x1;
inline constexpr uint32_t kSDLMouseMiddleMask = 0x2;
inline constexpr uint32_t kSDLMouseRightMask = 0x4;

// SDL's key modifiers, each the pair of its left and right bits.
inline constexpr uint32_t kSDLModifierShift = 0x0003;
inline constexpr uint32_t kSDLModifierControl = 0x00C0;
inline constexpr uint32_t kSDLModifierAlt = 0x0300;
inline constexpr uint32_t kSDLModifierGUI = 0x0C00;
inline constexpr uint32_t kSDLModifierCapsLock = 0x2000;

inline constexpr int32_t kSDLKeyEscape = 27;

// The d-pad's controller buttons, up to right.
inline constexpr int32_t kSDLControllerButtonDPadUp = 11;
inline constexpr int32_t kSDLControllerButtonDPadDown = 12;
inline constexpr int32_t kSDLControllerButtonDPadLeft = 13;
inline constexpr int32_t kSDLControllerButtonDPadRight = 14;

// SDL's timer, video and game-controller subsystems (0x2021). Without
// DISPLAY, WAYLAND_DISPLAY or a driver asked for, SDL's "offscreen" video
// driver: SDL would otherwise fail to start. False, after
// "SDL initialization failed: %s\n", when SDL does not start.
bool InitSDL();
void ShutdownSDL();
bool IsSDLVideoStarted();
// SDL's millisecond tick count, the clock of its event time stamps.
uint32_t GetSDLTicks();

// 56, the size of SDLEventRecord, for callers that allocate one.
int32_t GetSDLEventSize();
// True when an event was taken.
bool PollSDLEvent(SDLEventRecord& event);
void PumpSDLEvents();
// Takes one pending text-input event; true when there was one.
bool PeekTextInputEvent(SDLEventRecord& event);
void FlushSDLEvent(uint32_t type);
// Up to count events of any type out of SDL's queue, without pumping its
// sources; how many were taken (0 when SDL reports an error).
int32_t TakeSDLEvents(SDLEventRecord* events, int32_t count);

uint32_t GetSDLEventType(const SDLEventRecord& event);
void SetSDLEventType(SDLEventRecord& event, uint32_t type);
// Every event's "timestamp".
uint32_t GetSDLEventTimestamp(const SDLEventRecord& event);

// Window events: "windowID", "event", "data1", "data2".
uint32_t GetSDLWindowEventWindowID(const SDLEventRecord& event);
uint8_t GetSDLWindowEventID(const SDLEventRecord& event);
int32_t GetSDLWindowEventData1(const SDLEventRecord& event);
int32_t GetSDLWindowEventData2(const SDLEventRecord& event);

// Key events: "keysym.sym", "keysym.mod", "keysym.scancode".
int32_t GetSDLKeySymbol(const SDLEventRecord& event);
uint32_t GetSDLKeyModifiers(const SDLEventRecord& event);
int32_t GetSDLKeyScanCode(const SDLEventRecord& event);

// Text-input events: "text", NUL-terminated within the record.
const char* GetSDLTextInputText(const SDLEventRecord& event);

// Mouse-button events: "button", "clicks".
uint8_t GetSDLMouseButton(const SDLEventRecord& event);
uint8_t GetSDLMouseClicks(const SDLEventRecord& event);
// Mouse-motion events: "x", "y", "xrel", "yrel", "state".
int32_t GetSDLMouseMotionX(const SDLEventRecord& event);
int32_t GetSDLMouseMotionY(const SDLEventRecord& event);
int32_t GetSDLMouseMotionXRel(const SDLEventRecord& event);
int32_t GetSDLMouseMotionYRel(const SDLEventRecord& event);
uint32_t GetSDLMouseMotionState(const SDLEventRecord& event);
// Mouse-wheel events: "x", "y".
int32_t GetSDLMouseWheelX(const SDLEventRecord& event);
int32_t GetSDLMouseWheelY(const SDLEventRecord& event);

// Controller-axis events: "which", "axis", "value".
int32_t GetSDLControllerAxisWhich(const SDLEventRecord& event);
uint8_t GetSDLControllerAxis(const SDLEventRecord& event);
int16_t GetSDLControllerAxisValue(const SDLEventRecord& event);
// Controller-button events: "which", "button".
int32_t GetSDLControllerButtonWhich(const SDLEventRecord& event);
uint8_t GetSDLControllerButton(const SDLEventRecord& event);
// Controller-device events: "which" (a device index when added, an instance
// id when removed).
int32_t GetSDLControllerDeviceWhich(const SDLEventRecord& event);
