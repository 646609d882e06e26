#pragma once
// The one number of every keyboard key, mouse button and joystick button,
// and the names the serialized axes, the scripts and the configuration
// dialog use for them.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

using KeyCode = int32_t;

inline constexpr int32_t kKeyCodeCount = 670;
inline constexpr KeyCode kFirstMouseButtonKey = 323;
inline constexpr KeyCode kFirstJoystickButtonKey = 330;
inline constexpr KeyCode kFirstNumberedJoystickButtonKey = 350;
inline constexpr int32_t kJoystickButtonsPerJoystick = 20;
inline constexpr int32_t kNumberedJoystickCount = 16;

// The table's name of a code (possibly empty); null outside 0 to 669.
const char* GetKeyName(KeyCode code);

// The ordered name-to-code map behind StringToKey; built when the input
// manager's class registers, destroyed at its clean-up.
void BuildKeyNameMap();
void DestroyKeyNameMap();
bool IsKeyNameMapBuilt();

// 0 for the empty name and for any name the table does not hold.
KeyCode StringToKey(const char* name);
KeyCode StringToKey(const EngineString& name);
// The empty string outside 0 to 669.
EngineString KeyToString(KeyCode code);

// "joystick button %d" for joystick 0, else "joystick %d button %d".
EngineString JoystickButtonName(int32_t joystick, int32_t button);
// 0 when the name is not a key (a button of 20 or more, a joystick above 16).
KeyCode JoystickButtonToKey(int32_t joystick, int32_t button);
