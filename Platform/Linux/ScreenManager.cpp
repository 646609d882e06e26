#include "Platform/Linux/ScreenManager.h"

#include <SDL2/SDL.h>

#include <new>

#include "Platform/Linux/SDLStartup.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Main thread only.
ScreenManager* gScreenManager = nullptr;

Uint32 WindowFlags(bool fullScreen, bool popUp)
{
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (popUp)
        flags |= SDL_WINDOW_BORDERLESS;
    return flags;
}
} // namespace

ScreenManager::~ScreenManager()
{
    CloseWindow();
}

ScreenManager::DesktopMode ScreenManager::GetDesktopMode() const
{
    DesktopMode desktop;
    if (!IsSDLVideoStarted())
        return desktop;
    const int displays = SDL_GetNumVideoDisplays();
    const int display = m_Monitor >= 0 && m_Monitor < displays ? m_Monitor : 0;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0)
    {
        desktop.width = mode.w;
        desktop.height = mode.h;
        desktop.refreshRate = mode.refresh_rate;
    }
    return desktop;
}

bool ScreenManager::Initialize(bool batchMode, int32_t width, int32_t height, bool fullScreen, int32_t quality,
                               int32_t monitor, bool popUp)
{
    // The quality level is the window layer's anti-aliasing choice once the
    // window has OpenGL buffers of its own.
    (void)quality;
    m_BatchMode = batchMode;
    m_Monitor = monitor;
    m_PopUp = popUp;
    m_Headless = false;
    m_Stereoscopic3D = HasCommandLineOption(EngineString("enable-stereoscopic3d"));

    const DesktopMode desktop = GetDesktopMode();
    LogPrintf("Desktop is %d x %d @ %d Hz\n", desktop.width, desktop.height, desktop.refreshRate);
    if (width == -1 && height == -1 && fullScreen)
    {
        width = desktop.width;
        height = desktop.height;
    }
    if (width < kMinimumSize || height < kMinimumSize)
    {
        LogPrintf("Invalid initial resolution %d x %d - forcing to %d x %d\n", width, height, kMinimumSize,
                  kMinimumSize);
        width = kMinimumSize;
        height = kMinimumSize;
    }

    CloseWindow();
    if (!IsSDLVideoStarted())
    {
        LogPrintf("Unable to open the window: the video subsystem is not running\n");
        return false;
    }
    const int displays = SDL_GetNumVideoDisplays();
    const int display = monitor >= 0 && monitor < displays ? monitor : 0;
    const int position = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    const Uint32 flags = WindowFlags(fullScreen, popUp);
    // A plain window: no device draws into it yet, so it asks for no
    // OpenGL buffers.
    m_Window = SDL_CreateWindow("", position, position, width, height, flags);
    if (m_Window == nullptr)
    {
        LogPrintf("Unable to open the window: %s\n", SDL_GetError());
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullScreen;
    m_RefreshRate = desktop.refreshRate;
    return true;
}

bool ScreenManager::InitializeHeadless()
{
    CloseWindow();
    m_Headless = true;
    m_Width = kHeadlessWidth;
    m_Height = kHeadlessHeight;
    m_FullScreen = false;
    m_RefreshRate = 0;
    return true;
}

bool ScreenManager::RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate)
{
    ++m_ResolutionRequests;
    if (width <= 0 || height <= 0)
    {
        const DesktopMode desktop = GetDesktopMode();
        width = desktop.width;
        height = desktop.height;
    }
    if (width <= 0 || height <= 0)
        return false;
    if (m_Window != nullptr)
    {
        if (SDL_SetWindowFullscreen(m_Window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        SDL_SetWindowSize(m_Window, width, height);
    }
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullScreen;
    if (refreshRate > 0)
        m_RefreshRate = refreshRate;
    return true;
}

void ScreenManager::RequestCurrentResolution()
{
    RequestResolution(m_Width, m_Height, m_FullScreen, m_RefreshRate);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow && m_Window != nullptr)
    {
        SDL_SetWindowGrab(m_Window, SDL_FALSE);
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
}

void ScreenManager::CloseWindow()
{
    // SDL's end has destroyed every window already.
    if (m_Window != nullptr && IsSDLVideoStarted())
        SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
}

ScreenManager* GetScreenManager()
{
    return gScreenManager;
}

void CreateScreenManager()
{
    if (gScreenManager != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(ScreenManager), alignof(ScreenManager), kMemManager);
    if (memory == nullptr)
    {
        LogPrintf("Unable to allocate the screen manager\n");
        return;
    }
    gScreenManager = new (memory) ScreenManager();
}

void DestroyScreenManager()
{
    if (gScreenManager == nullptr)
        return;
    gScreenManager->~ScreenManager();
    FreeMemory(gScreenManager, kMemManager);
    gScreenManager = nullptr;
}

void RaiseWindow()
{
    if (gScreenManager != nullptr && gScreenManager->GetWindow() != nullptr)
        SDL_RaiseWindow(gScreenManager->GetWindow());
}
