#include "Platform/Linux/SDLStartup.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "Runtime/Logging/LogMessage.h"

namespace
{
bool IsEnvironmentVariableSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}
} // namespace

bool InitSDL()
{
    SDL_SetMainReady();
    if (!IsEnvironmentVariableSet("DISPLAY") && !IsEnvironmentVariableSet("WAYLAND_DISPLAY") && !IsEnvironmentVariableSet("SDL_VIDEODRIVER"))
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
