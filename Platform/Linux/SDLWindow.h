#pragma once
// The player's SDL windows: the main window, the capture window of the
// start-up dialog and the windows of additional displays, the OpenGL
// framebuffer attributes they are made with, and the native handles the
// Vulkan device makes its surface from.
#include <cstdint>

struct SDL_Window;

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
