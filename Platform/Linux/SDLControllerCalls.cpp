#include "Platform/Linux/SDLControllerCalls.h"

#include <SDL2/SDL.h>

#include <cstring>

static_assert(sizeof(SDLJoystickGUIDBytes) == sizeof(SDL_JoystickGUID));

bool IsGameController(int32_t deviceIndex)
{
    return SDL_IsGameController(deviceIndex) == SDL_TRUE;
}

SDL_GameController* OpenGameController(int32_t deviceIndex)
{
    return SDL_GameControllerOpen(deviceIndex);
}

void CloseGameController(SDL_GameController* controller)
{
    SDL_GameControllerClose(controller);
}

int32_t GameControllerInstanceID(SDL_GameController* controller)
{
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
}

SDLJoystickGUIDBytes GameControllerGUID(SDL_GameController* controller)
{
    const SDL_JoystickGUID guid = SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(controller));
    SDLJoystickGUIDBytes bytes{};
    std::memcpy(bytes.data, guid.data, sizeof bytes.data);
    return bytes;
}

const char* GameControllerNameForIndex(int32_t deviceIndex)
{
    return SDL_GameControllerNameForIndex(deviceIndex);
}

const char* GameControllerName(SDL_GameController* controller)
{
    return SDL_GameControllerName(controller);
}

EngineString GameControllerMapping(SDL_GameController* controller)
{
    EngineString text(kMemString);
    if (char* sdlText = SDL_GameControllerMapping(controller))
    {
        text.append(sdlText, std::strlen(sdlText));
        SDL_free(sdlText);
    }
    return text;
}

bool AddGameControllerMapping(const char* text)
{
    return SDL_GameControllerAddMapping(text) != -1;
}
