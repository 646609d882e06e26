#pragma once
// The player's input layer over SDL: the pump that drains SDL's event queue
// once per pass of the main loop into the GUI's input events, the legacy
// input manager, the native input system and the window's owner; the game
// controllers the legacy input opened; and the names of joystick controls.
// Main thread only; nothing is locked.
#include <cstdint>
#include <vector>

#include "Platform/Linux/Input/InputEvent.h"
#include "Platform/Linux/Input/KeyNames.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/Vector2f.h"

struct SDLEventRecord;

// Which of the two input systems the player feeds, as the player settings choose.
struct SDLInputSwitches
{
    // The player setting "enableNativePlatformBackendsForNewInputSystem".
    bool enableNativeBackends = false;
    // The player setting "disableOldInputManagerSupport".
    bool disableOldInputManager = false;
};

// What the pump needs of the player, which sits above it: the pause state,
// the quit request and the focus change (the application focus, the pause
// with its notifications and the screen manager's focus). The player's
// start-up installs them; empty entries do nothing.
struct SDLEventPumpCalls
{
    // True in the paused state (2).
    bool (*isPlayerPaused)() = nullptr;
    void (*requestQuit)() = nullptr;
    void (*focusChanged)(bool focused) = nullptr;
};
SDLEventPumpCalls& GetSDLEventPumpCalls();

// The modifier bits of InputEvent (shift 1, ctrl 2, alt 4, cmd 8, caps lock 32).
uint32_t SDLModifiersToInputModifiers(uint32_t sdlModifiers);

// Every queued event, then the frame's sums into the input manager; nothing
// without a video subsystem.
void ProcessSDLEvents();

// Each call repeats the whole start; switches null means no player settings.
void InitSDLInput(const SDLInputSwitches* switches);
// At player shutdown: the native game-controller devices released.
void ShutdownSDLInput();
// The process's start values (both switches, the sums, the controllers
// forgotten, the event builders' clocks), for a player started again in
// one process.
void ResetSDLInputState();
bool IsLegacyInputEnabled();
bool IsNativeInputEnabled();
uint32_t GetSDLInputModifiers();
// Rendering pixels, origin at the bottom left.
Vector2f GetSDLLastMousePosition();
Vector2f GetSDLMouseDeltaSum();
Vector2f GetSDLScrollDeltaSum();

// The accumulated mouse motion and every input axis back to rest.
void ResetSDLInputAxes();

// The names SDL gives the opened controllers, by ascending instance id;
// the list is cleared first.
void GetSDLJoystickNames(std::vector<EngineString>& names);
bool IsSDLJoystickPreconfigured(const EngineString& name);
// SDL's controller buttons and axes as the legacy joystick numbers; -1 for
// a d-pad button or an input outside the tables.
int32_t ControllerButtonToJoystickButton(int32_t button);
int32_t ControllerAxisToJoystickAxis(int32_t axis);
bool IsControllerDPadButton(int32_t button);
EngineString FormatJoystickAxisName(int32_t joystick, int32_t axis);
EngineString GetMouseOrKeyName(int32_t keyCode);

// The handlers the pump dispatches to.
void HandleSDLKeyEvent(const SDLEventRecord& event, bool pressed);
void HandleSDLMouseButtonEvent(const SDLEventRecord& event, bool pressed);
void HandleSDLMouseMotionEvent(const SDLEventRecord& event);
void HandleSDLMouseWheelEvent(const SDLEventRecord& event);
void HandleSDLControllerAxisEvent(const SDLEventRecord& event);
void HandleSDLControllerButtonEvent(const SDLEventRecord& event, bool pressed);
void HandleSDLControllerAdded(const SDLEventRecord& event);
void HandleSDLControllerRemoved(const SDLEventRecord& event);

// GUI event builders; every field they do not name is zero.
void MakeKeyInputEvent(InputEvent& event, InputEvent::Type type, KeyCode keyCode, uint32_t character,
                       uint32_t modifiers, Vector2f position);
// The click count comes from the time since the previous left press (or release).
void MakeMouseInputEvent(InputEvent& event, InputEvent::Type type, Vector2f position, int32_t button,
                         uint32_t modifiers, int64_t timeStampMs);
void MakeScrollWheelInputEvent(InputEvent& event, Vector2f delta, Vector2f position, uint32_t modifiers);
