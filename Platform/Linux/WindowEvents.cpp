#include "Platform/Linux/WindowEvents.h"

#include <SDL2/SDL.h>

#include "Platform/Linux/SDLStartup.h"

namespace
{
void HandleWindowEvent(const SDL_WindowEvent& event, const WindowEventActions& actions)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        if (actions.requestQuit != nullptr)
            actions.requestQuit();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (actions.focusChanged != nullptr)
            actions.focusChanged(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (actions.focusChanged != nullptr)
            actions.focusChanged(false);
        break;
    default:
        break;
    }
}
} // namespace

void ProcessWindowEvents(const WindowEventActions& actions)
{
    if (!IsSDLVideoStarted())
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        if (event.type == SDL_QUIT)
        {
            if (actions.requestQuit != nullptr)
                actions.requestQuit();
        }
        else if (event.type == SDL_WINDOWEVENT)
            HandleWindowEvent(event.window, actions);
    }
}
