#pragma once
// The window, OpenGL, display, cursor and clipboard operations of SDL, one
// small function each (among them the player's windows with their OpenGL
// framebuffer attributes, and the native handles the Vulkan device makes its
// surface from), so that no other file of the engine sees SDL's types or
// headers. Results SDL reports as 0 on success are true on success here.
// No state is kept.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

struct SDL_Cursor;
struct SDL_Surface;
struct SDL_Window;

struct DisplayBounds
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Null when SDL fails. A position of (0, 0) is centred. The icon is a PNG
// file; a missing or undecodable one leaves the window without an icon.
SDL_Window* CreateSDLWindow(const char* title, const char* iconPath, int32_t x, int32_t y, int32_t width,
                            int32_t height, bool fullscreen, bool resizable);
// A centred normal window.
SDL_Window* CreateCaptureWindow(const char* title, int32_t width, int32_t height);
// Centred on the display; fullscreen at its desktop mode when asked.
SDL_Window* CreateDisplayWindow(const char* title, int32_t width, int32_t height, int32_t displayIndex,
                                bool fullscreen);

// 8-bit colour and alpha, 24-bit depth, 8-bit stencil, double-buffered,
// shared with the current context, no multisampling.
void SetWindowGLAttributes(bool stereo);

enum SystemWindowKind : int32_t
{
    kSystemWindowNone = 0,
    kSystemWindowX11 = 1,
    kSystemWindowWayland = 2,
};

struct SystemWindowInfo
{
    int32_t kind = kSystemWindowNone;
    // X11: the display; Wayland: the display.
    uint64_t display = 0;
    // X11: the window; Wayland: the shell surface.
    uint64_t window = 0;
    // Wayland only.
    uint64_t surface = 0;
};

// All zero, after the message, when SDL cannot tell.
SystemWindowInfo GetSystemWindowInfo(SDL_Window* window);

void DestroySDLWindow(SDL_Window* window);
void RaiseWindow(SDL_Window* window);
void SetScreenSaverEnabled(bool enabled);
void SetWindowSize(SDL_Window* window, int32_t width, int32_t height);
// Fullscreen at the desktop's own mode when true, windowed when false.
bool SetWindowFullscreen(SDL_Window* window, bool fullscreen);
int32_t GetWindowDisplayIndex(SDL_Window* window);
// The window an event names; null when SDL no longer knows it.
SDL_Window* GetSDLWindowFromID(uint32_t windowID);

// A core profile of the version for the contexts made next.
void SetGLCoreProfileAttributes(int32_t major, int32_t minor);
struct GLContextAttributes
{
    int32_t major = 0;
    int32_t minor = 0;
    bool embedded = false;
};
// The version and profile the contexts made next ask for.
GLContextAttributes GetGLContextAttributes();
// A context of the attributes set, for the window; null when SDL refuses.
void* CreateSDLGLContextHandle(SDL_Window* window);
void DeleteSDLGLContext(void* handle);
void* GetSDLCurrentGLContext();
SDL_Window* GetSDLCurrentGLWindow();
bool MakeSDLGLContextCurrent(SDL_Window* window, void* handle);
void SwapSDLWindow(SDL_Window* window);
bool SetSwapInterval(int32_t interval);
void* GetGLProcAddress(const char* name);
bool IsGLExtensionSupported(const char* name);

// False, outputs untouched, when SDL cannot tell.
bool GetDesktopDisplayMode(int32_t display, int32_t& width, int32_t& height, int32_t& refreshRate);
bool GetDisplayOrigin(int32_t display, int32_t& x, int32_t& y);
int32_t GetDisplayCountSDL();
bool GetDisplayBoundsSDL(int32_t display, DisplayBounds& bounds);
// SDL's own text; null when SDL has no name.
const char* GetDisplayNameSDL(int32_t display);

// Every call passes the value on; the count is what tests of the cursor's
// visibility observe.
void SetSDLCursorShown(bool shown);
// The cursor lock's two switches; true when SDL took the value, false and
// nothing done without a video subsystem. The last values passed are what
// tests of the lock observe.
bool SetRelativeMouseMode(bool relative);
bool CaptureMouse(bool capture);
bool GetRequestedRelativeMouseMode();
bool GetRequestedMouseCapture();
int32_t GetSDLCursorShownCallCount();

// An RGBA32 surface over the caller's pixels, which it does not copy: they
// must outlive it. Null when SDL refuses.
SDL_Surface* CreateSurfaceFromPixels(void* pixels, int32_t width, int32_t height, int32_t rowBytes);
void FreeSDLSurface(SDL_Surface* surface);
// A colour cursor from the surface (SDL copies it); null when SDL refuses.
SDL_Cursor* CreateColorCursor(SDL_Surface* surface, int32_t hotspotX, int32_t hotspotY);
// The cursor in use: the system's own until another is set.
SDL_Cursor* GetSDLCursor();
void SetSDLCursor(SDL_Cursor* cursor);
void FreeSDLCursor(SDL_Cursor* cursor);

bool SetClipboardText(const EngineString& text);
// A copy of the clipboard's text; empty when it holds none.
EngineString GetClipboardText();

// A 2D renderer for a window: the first driver that fits, no flags; null
// when SDL has none.
void* CreateWindowRenderer(SDL_Window* window);
void DestroyWindowRenderer(void* renderer);
void SetRenderDrawColor(void* renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void RenderClear(void* renderer);
void RenderPresent(void* renderer);
