#include "Platform/Linux/SDLWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <cstring>

#include "Modules/ImageConversion/PNGReader.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr Uint32 kNormalWindowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_INPUT_FOCUS |
                                      SDL_WINDOW_MOUSE_FOCUS;
static_assert(kNormalWindowFlags == 0x606);
static_assert((kNormalWindowFlags | SDL_WINDOW_FULLSCREEN_DESKTOP) == 0x1607);

// The headless fallback driver gets plain windows: loading an OpenGL driver
// there gives no device to draw with, and the driver's own teardown at exit
// runs after the engine's memory manager is gone.
Uint32 WindowFlagsForDriver(Uint32 flags)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "offscreen") == 0)
        flags &= ~static_cast<Uint32>(SDL_WINDOW_OPENGL);
    return flags;
}

void KeepFullscreenOnFocusLoss()
{
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
}

// A file that is not a PNG gives no icon and, unlike a damaged PNG, no
// message from the reader either. Leaves the stream at its start.
bool HasPNGSignature(FILE* file)
{
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char bytes[8] = {};
    const bool matches = std::fread(bytes, 1, sizeof(bytes), file) == sizeof(bytes) &&
                         std::memcmp(bytes, kSignature, sizeof(bytes)) == 0;
    std::rewind(file);
    return matches;
}

void SetWindowIconFromPNG(SDL_Window* window, const char* iconPath)
{
    FILE* file = std::fopen(iconPath, "rb");
    if (file == nullptr)
        return;
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    PNGReader reader;
    if (HasPNGSignature(file) && reader.ReadHeader(file))
    {
        width = static_cast<int32_t>(reader.GetWidth());
        height = static_cast<int32_t>(reader.GetHeight());
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        pixels = size != 0 ? static_cast<uint8_t*>(AllocateMemory(size, 16, kMemTexture)) : nullptr;
        if (pixels != nullptr && !reader.DecodeRGBA32(pixels, width * 4))
        {
            FreeMemory(pixels, kMemTexture);
            pixels = nullptr;
        }
    }
    std::fclose(file);
    if (pixels == nullptr)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(pixels, width, height, 32, width * 4, 0x000000FF, 0x0000FF00,
                                                    0x00FF0000, 0xFF000000);
    if (surface != nullptr)
    {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
    FreeMemory(pixels, kMemTexture);
}
} // namespace

SDL_Window* CreateSDLWindow(const char* title, const char* iconPath, int32_t x, int32_t y, int32_t width,
                            int32_t height, bool fullscreen, bool resizable)
{
    KeepFullscreenOnFocusLoss();
    const bool placed = x != 0 || y != 0;
    const int positionX = placed ? x : SDL_WINDOWPOS_CENTERED;
    const int positionY = placed ? y : SDL_WINDOWPOS_CENTERED;
    Uint32 flags = kNormalWindowFlags;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(title, positionX, positionY, width, height, WindowFlagsForDriver(flags));
    if (window != nullptr && iconPath != nullptr)
        SetWindowIconFromPNG(window, iconPath);
    return window;
}

SDL_Window* CreateCaptureWindow(const char* title, int32_t width, int32_t height)
{
    KeepFullscreenOnFocusLoss();
    return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            WindowFlagsForDriver(kNormalWindowFlags));
}

SDL_Window* CreateDisplayWindow(const char* title, int32_t width, int32_t height, int32_t displayIndex,
                                bool fullscreen)
{
    KeepFullscreenOnFocusLoss();
    const int position = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex));
    Uint32 flags = kNormalWindowFlags;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_CreateWindow(title, position, position, width, height, WindowFlagsForDriver(flags));
}

void SetWindowGLAttributes(bool stereo)
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    if (stereo)
        SDL_GL_SetAttribute(SDL_GL_STEREO, 1);
}

SystemWindowInfo GetSystemWindowInfo(SDL_Window* window)
{
    SystemWindowInfo result;
    SDL_SysWMinfo info{};
    // The layout of the answer is that of this version.
    info.version.major = 2;
    info.version.minor = 0;
    info.version.patch = 5;
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE)
    {
        LogPrintf("Error getting system window info: %s\n", SDL_GetError());
        return result;
    }
    switch (info.subsystem)
    {
    case SDL_SYSWM_X11:
        result.kind = kSystemWindowX11;
        result.display = reinterpret_cast<uint64_t>(info.info.x11.display);
        result.window = static_cast<uint64_t>(info.info.x11.window);
        break;
    case SDL_SYSWM_WAYLAND:
        result.kind = kSystemWindowWayland;
        result.display = reinterpret_cast<uint64_t>(info.info.wl.display);
        result.window = reinterpret_cast<uint64_t>(info.info.wl.shell_surface);
        result.surface = reinterpret_cast<uint64_t>(info.info.wl.surface);
        break;
    default:
        LogPrintf("Unsupported backend %d\n", static_cast<int>(info.subsystem));
        break;
    }
    return result;
}
