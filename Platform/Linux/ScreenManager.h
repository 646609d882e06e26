#pragma once
// The player's screen: its size, full-screen state and refresh rate, the
// window that shows it (none for a headless screen) and whether the cursor
// may be locked. The engine's start makes the one screen manager and its
// shutdown destroys it.
#include <cstdint>

struct SDL_Window;

class ScreenManager
{
public:
    static constexpr int32_t kMinimumSize = 100;
    static constexpr int32_t kHeadlessWidth = 640;
    static constexpr int32_t kHeadlessHeight = 480;

    ScreenManager() = default;
    ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Width and height both -1 with full screen mean the desktop's size; a
    // side below 100 makes the screen 100 by 100. Opens the window; false,
    // after the message, when it cannot be opened.
    bool Initialize(bool batchMode, int32_t width, int32_t height, bool fullScreen, int32_t quality, int32_t monitor,
                    bool popUp);
    // 640 by 480 without a window, not full screen.
    bool InitializeHeadless();

    // A size of 0 or less takes the desktop's. False when the screen has no
    // size to take.
    bool RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate);
    // The current (or already requested) resolution again, which recreates
    // the window's buffers.
    void RequestCurrentResolution();
    // How often a resolution has been requested; the window layer's
    // listeners will hang off the same point.
    int32_t GetResolutionRequestCount() const { return m_ResolutionRequests; }

    SDL_Window* GetWindow() const { return m_Window; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool IsFullScreen() const { return m_FullScreen; }
    int32_t GetRefreshRate() const { return m_RefreshRate; }
    int32_t GetMonitor() const { return m_Monitor; }
    bool IsPopUp() const { return m_PopUp; }
    bool IsStereoscopic3D() const { return m_Stereoscopic3D; }
    bool IsHeadless() const { return m_Headless; }

    // The start-up takes its initial application focus from it.
    bool HasApplicationFocus() const { return true; }
    // Pausing and quitting drop the focus and leave the window.
    void SetFocus(bool focus) { m_HasFocus = focus; }
    bool HasFocus() const { return m_HasFocus; }
    void SetCursorOverWindow(bool over) { m_CursorOverWindow = over; }
    bool IsCursorOverWindow() const { return m_CursorOverWindow; }

    // Clearing it releases any cursor lock.
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }

    struct DesktopMode
    {
        int32_t width = 0;
        int32_t height = 0;
        int32_t refreshRate = 0;
    };
    // The monitor's desktop; zeros without a video subsystem.
    DesktopMode GetDesktopMode() const;

private:
    void CloseWindow();

    SDL_Window* m_Window = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0;
    int32_t m_Monitor = -1;
    int32_t m_ResolutionRequests = 0;
    bool m_FullScreen = false;
    bool m_PopUp = false;
    bool m_BatchMode = false;
    bool m_Stereoscopic3D = false;
    bool m_Headless = false;
    bool m_AllowCursorLock = false;
    bool m_HasFocus = false;
    bool m_CursorOverWindow = false;
};

// Null before the engine's start and after its shutdown.
ScreenManager* GetScreenManager();
void CreateScreenManager();
void DestroyScreenManager();
// Brings the player window to the front; nothing without one.
void RaiseWindow();
