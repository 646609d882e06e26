#include "Platform/Linux/SDLWindowCalls.h"

#include <SDL2/SDL.h>

#include <atomic>

namespace
{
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

void SetRelativeMouseMode(bool relative)
{
    gRelativeMouseMode = relative;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

void CaptureMouse(bool capture)
{
    gMouseCapture = capture;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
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
