#pragma once
// SDL's game controllers, one small function per operation, so that no other
// file of the engine sees SDL's types or headers. Controllers are SDL's
// opaque handles. No state is kept.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

typedef struct _SDL_GameController SDL_GameController;

// The 16 bytes of a controller's joystick GUID.
struct SDLJoystickGUIDBytes
{
    uint8_t data[16];
};

// True when SDL knows a controller mapping for the joystick at the index.
bool IsGameController(int32_t deviceIndex);
// Null when SDL cannot open it.
SDL_GameController* OpenGameController(int32_t deviceIndex);
void CloseGameController(SDL_GameController* controller);
int32_t GameControllerInstanceID(SDL_GameController* controller);
SDLJoystickGUIDBytes GameControllerGUID(SDL_GameController* controller);
// SDL's own text; null when SDL has none.
const char* GameControllerNameForIndex(int32_t deviceIndex);
const char* GameControllerName(SDL_GameController* controller);
// A copy of SDL's mapping text of the controller; empty when SDL has none.
EngineString GameControllerMapping(SDL_GameController* controller);
// True unless SDL refuses the mapping.
bool AddGameControllerMapping(const char* text);
