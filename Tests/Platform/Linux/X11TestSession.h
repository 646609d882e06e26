#pragma once
// What the tests of real X11 windows share: the X tools' output, and an SDL
// start that insists on the X11 video driver.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Platform/Linux/SDLEventCalls.h"

namespace orvix::test
{
// The command's standard output and error together.
inline std::string RunTool(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}

// Now and then the X connection is refused for a moment and SDL falls back
// to a driver without windows: these tests are about X11 windows, so it is
// asked for again. False with SDL stopped when it never came, or when SDL
// itself did not start (SDL_GetError says why).
inline bool StartSDLOnTheX11Driver()
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (!InitSDL())
            return false;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && std::strcmp(driver, "x11") == 0)
            return true;
        ShutdownSDL();
        usleep(100 * 1000);
    }
    return false;
}
} // namespace orvix::test
