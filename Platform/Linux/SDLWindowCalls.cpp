#include "Platform/Linux/SDLWindowCalls.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <atomic>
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
    SDL_Surface* surface = CreateSurfaceFromPixels(pixels, width, height, width * 4);
    if (surface != nullptr)
    {
        SDL_SetWindowIcon(window, surface);
        FreeSDLSurface(surface);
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

namespace
{
// Relaxed: a count only tests read, ordering nothing else.
std::atomic<int32_t> gCursorShownCalls{0};
// Main thread only, like the cursor lock that sets them.
bool gRelativeMouseMode = false;
bool gMouseCapture = false;
} // namespace

void DestroySDLWindow(SDL_Window* window)
{
    if (window != nullptr)
        SDL_DestroyWindow(window);
}

void RaiseWindow(SDL_Window* window)
{
    if (window != nullptr)
        SDL_RaiseWindow(window);
}

void SetScreenSaverEnabled(bool enabled)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void SetWindowSize(SDL_Window* window, int32_t width, int32_t height)
{
    if (window != nullptr)
        SDL_SetWindowSize(window, width, height);
}

bool SetWindowFullscreen(SDL_Window* window, bool fullscreen)
{
    if (window == nullptr)
        return false;
    return SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

int32_t GetWindowDisplayIndex(SDL_Window* window)
{
    return window != nullptr ? SDL_GetWindowDisplayIndex(window) : -1;
}

SDL_Window* GetSDLWindowFromID(uint32_t windowID)
{
    return SDL_GetWindowFromID(windowID);
}

void SetGLCoreProfileAttributes(int32_t major, int32_t minor)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
}

GLContextAttributes GetGLContextAttributes()
{
    int major = 0;
    int minor = 0;
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    GLContextAttributes attributes;
    attributes.major = major;
    attributes.minor = minor;
    attributes.embedded = profile == SDL_GL_CONTEXT_PROFILE_ES;
    return attributes;
}

void* CreateSDLGLContextHandle(SDL_Window* window)
{
    return SDL_GL_CreateContext(window);
}

void DeleteSDLGLContext(void* handle)
{
    if (handle != nullptr)
        SDL_GL_DeleteContext(handle);
}

void* GetSDLCurrentGLContext()
{
    return SDL_GL_GetCurrentContext();
}

SDL_Window* GetSDLCurrentGLWindow()
{
    return SDL_GL_GetCurrentWindow();
}

bool MakeSDLGLContextCurrent(SDL_Window* window, void* handle)
{
    return SDL_GL_MakeCurrent(window, handle) == 0;
}

void SwapSDLWindow(SDL_Window* window)
{
    if (window != nullptr)
        SDL_GL_SwapWindow(window);
}

bool SetSwapInterval(int32_t interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void* GetGLProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

bool IsGLExtensionSupported(const char* name)
{
    return SDL_GL_ExtensionSupported(name) == SDL_TRUE;
}

bool GetDesktopDisplayMode(int32_t display, int32_t& width, int32_t& height, int32_t& refreshRate)
{
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0)
        return false;
    width = mode.w;
    height = mode.h;
    refreshRate = mode.refresh_rate;
    return true;
}

bool GetDisplayOrigin(int32_t display, int32_t& x, int32_t& y)
{
    SDL_Rect rect{};
    if (SDL_GetDisplayBounds(display, &rect) != 0)
        return false;
    x = rect.x;
    y = rect.y;
    return true;
}

int32_t GetDisplayCountSDL()
{
    return SDL_GetNumVideoDisplays();
}

bool GetDisplayBoundsSDL(int32_t display, DisplayBounds& bounds)
{
    SDL_Rect rect{};
    const bool ok = SDL_GetDisplayBounds(display, &rect) == 0;
    bounds.x = rect.x;
    bounds.y = rect.y;
    bounds.width = rect.w;
    bounds.height = rect.h;
    return ok;
}

const char* GetDisplayNameSDL(int32_t display)
{
    return SDL_GetDisplayName(display);
}

void SetSDLCursorShown(bool shown)
{
    gCursorShownCalls.fetch_add(1, std::memory_order_relaxed);
    // After SDL's video has ended its mouse still names the cursors it
    // freed: there is no cursor to show or hide then.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

int32_t GetSDLCursorShownCallCount()
{
    return gCursorShownCalls.load(std::memory_order_relaxed);
}

SDL_Surface* CreateSurfaceFromPixels(void* pixels, int32_t width, int32_t height, int32_t rowBytes)
{
    return SDL_CreateRGBSurfaceFrom(pixels, width, height, 32, rowBytes, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                    0xFF000000);
}

void FreeSDLSurface(SDL_Surface* surface)
{
    SDL_FreeSurface(surface);
}

SDL_Cursor* CreateColorCursor(SDL_Surface* surface, int32_t hotspotX, int32_t hotspotY)
{
    return SDL_CreateColorCursor(surface, hotspotX, hotspotY);
}

SDL_Cursor* GetSDLCursor()
{
    return SDL_GetCursor();
}

void SetSDLCursor(SDL_Cursor* cursor)
{
    SDL_SetCursor(cursor);
}

void FreeSDLCursor(SDL_Cursor* cursor)
{
    SDL_FreeCursor(cursor);
}

bool SetClipboardText(const EngineString& text)
{
    return SDL_SetClipboardText(text.c_str()) == 0;
}

EngineString GetClipboardText()
{
    EngineString text(kMemString);
    if (char* clipboard = SDL_GetClipboardText())
    {
        text = clipboard;
        SDL_free(clipboard);
    }
    return text;
}

bool SetRelativeMouseMode(bool relative)
{
    gRelativeMouseMode = relative;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE) == 0;
}

bool CaptureMouse(bool capture)
{
    gMouseCapture = capture;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE) == 0;
}

bool GetRequestedRelativeMouseMode()
{
    return gRelativeMouseMode;
}

bool GetRequestedMouseCapture()
{
    return gMouseCapture;
}

void* CreateWindowRenderer(SDL_Window* window)
{
    return window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
}

void DestroyWindowRenderer(void* renderer)
{
    if (renderer != nullptr)
        SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer));
}

void SetRenderDrawColor(void* renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (renderer != nullptr)
        SDL_SetRenderDrawColor(static_cast<SDL_Renderer*>(renderer), r, g, b, a);
}

void RenderClear(void* renderer)
{
    if (renderer != nullptr)
        SDL_RenderClear(static_cast<SDL_Renderer*>(renderer));
}

void RenderPresent(void* renderer)
{
    if (renderer != nullptr)
        SDL_RenderPresent(static_cast<SDL_Renderer*>(renderer));
}
