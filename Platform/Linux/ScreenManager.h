#pragma once
// The one object that owns the screen: the window the game is shown in, the
// size it renders at, fullscreen, the cursor's visibility and lock, the
// desktop mode of the selected monitor, the resolutions offered to the game
// and the resolution requests scripts queue. The engine's start creates it
// before any graphics device exists and its shutdown releases it.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2f.h"

struct SDL_Window;
struct SurfaceRecord;
struct QualitySetting;
struct GLContext;
class LowerResBlitTexture;
class Material;

struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

class ScreenManager
{
public:
    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Only recorded; the end of the frame applies it.
    virtual void RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    // False with nothing pending; otherwise the pending values, the missing
    // ones from the current state, applied now.
    virtual bool ApplyRequestedResolution();
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    virtual void PrepareDisplayForRendering(int32_t displayIndex);
    virtual void GetResolutions(dynamic_array<Resolution>& out) const;
    virtual Resolution GetDesktopResolution() const { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetCursorVisible() const { return true; }
    virtual void SetCursorVisible(bool visible);
    virtual int32_t GetCursorLock() const { return 0; }
    virtual void SetCursorLock(int32_t mode);
    virtual bool ReservedQuery() const { return true; }
    virtual void ReservedSetterA(int32_t) {}
    virtual int32_t GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int32_t) {}
    virtual bool HasApplicationFocus() const { return true; }
    virtual void ReservedSetterB(int32_t) {}
    virtual bool IsCursorOverWindow() const { return m_CursorOverWindow; }
    virtual void SetCursorOverWindow(bool over);
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual Rectf GetSafeArea() const;
    // The current state as a request, applied at the end of the frame.
    virtual void ReapplyResolution();
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return m_IsFullscreen; }
    virtual bool IsStereoscopic3D() const { return false; }
    virtual bool AreDisplaysActivated() const { return false; }
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    virtual void SetOrientationEnabled(uint32_t bits, bool enabled);
    virtual void ReservedHook() {}
    virtual bool ReleaseDownscaledViewport() { return false; }

    void SetRequestedFullscreen(bool fullscreen) { m_RequestedFullscreen = fullscreen ? 1 : 0; }
    // What the scripting setter of fullscreen does: records a request only
    // when the value differs from the pending (or current) one.
    void SetFullscreenFromScript(bool fullscreen);
    // Losing the focus unlocks the cursor.
    void SetFocus(bool focus);
    bool HasFocus() const { return m_HasFocus; }
    // Whether the cursor may be locked; clearing it lets go of any lock.
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    // The per-frame step: is the input manager's mouse position inside the
    // rendering area?
    void UpdateCursorOverWindow();
    // Display 0: the screen's size; others: the display's rendering size.
    void GetTargetDisplaySize(int32_t displayIndex, float& width, float& height) const;
    // "The screen" as a texture, made on first use (null without an object
    // store).
    LowerResBlitTexture* GetLowerResBlitTexture();
    // Sizes the screen texture to the rendering size, makes the blit material
    // on first use and applies its first pass: that pass's result.
    int32_t SetupLowerResBlit();
    // Smallest |dw| + |dh|, the first on a tie; -1 for an empty list.
    static int32_t FindClosestResolution(const dynamic_array<Resolution>& list, int32_t width, int32_t height);

    uint32_t GetEnabledOrientations() const { return m_EnabledOrientations; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    int32_t GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    int32_t GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }

protected:
    // Fills -1 values from the current state.
    void ResolvePending(int32_t& width, int32_t& height, bool& fullscreen, int32_t& refreshRate) const;

    // Frees the screen texture and its material while the object store lives.
    void DestroyLowerResBlitObjects();

    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
    Material* m_LowerResBlitMaterial = nullptr;
    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullscreen = -1;
    int32_t m_RequestedRefreshRate = -1;
    bool m_HasFocus = true;
    bool m_AllowCursorLock = true;
    bool m_CursorOverWindow = false;
    bool m_IsFullscreen = false;
    uint32_t m_EnabledOrientations = 0;
    int32_t m_ScreenOrientation = 1;
    int32_t m_RequestedOrientation = 0;
};

class ScreenManagerLinux final : public ScreenManager
{
public:
    static constexpr int32_t kMinimumSize = 100;
    static constexpr int32_t kHeadlessWidth = 640;
    static constexpr int32_t kHeadlessHeight = 480;

    ScreenManagerLinux() = default;
    ~ScreenManagerLinux() override;

    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override;
    void GetResolutions(dynamic_array<Resolution>& out) const override;
    Resolution GetCurrentResolution() const override;
    bool GetCursorVisible() const override { return m_CursorVisibleRequested; }
    // A windowed game hides the cursor only while the pointer is over it.
    void SetCursorVisible(bool visible) override;
    int32_t GetCursorLock() const override { return m_CursorLockMode; }
    void SetCursorLock(int32_t mode) override;
    int32_t GetWidth() const override { return m_RenderWidth; }
    int32_t GetHeight() const override { return m_RenderHeight; }
    bool IsStereoscopic3D() const override { return m_Stereoscopic3D; }
    bool AreDisplaysActivated() const override { return m_DisplaysActivated; }
    bool ReleaseDownscaledViewport() override;

    // Opens the window at start; always true (a failed window shows as a
    // null handle).
    bool InitializeWindow(int32_t width, int32_t height, bool fullscreen, int32_t displayIndex, bool popupWindow);
    // 640 x 480 without a window.
    bool InitializeHeadless();
    SDL_Window* GetWindow() const { return m_Window; }
    void SetWindow(SDL_Window* window);
    void OnWindowResized(int32_t width, int32_t height);
    void SetCurrentDisplay(int32_t displayIndex);
    // The first call switches to fullscreen at display 0's rendering size.
    bool ActivateDisplays();
    Vector2f WindowToRenderPosition(Vector2f position) const;
    // Appends the table sizes that fit (at 60 Hz); callers clear first.
    void BuildResolutionList(int32_t maxWidth, int32_t maxHeight);
    static void BuildResolutionList(dynamic_array<Resolution>& list, int32_t maxWidth, int32_t maxHeight);
    // The game's screen size has changed: cameras, the back-buffer size and
    // the engine's screen-resized callbacks are told.
    void NotifyScreenSizeChanged(int32_t width, int32_t height, bool fullscreen, GLContext* context);

    void SetupDownscaledViewport(int32_t width, int32_t height);
    void RestoreBackBuffer();
    void BlitDownscaledViewport();

    int32_t GetWindowWidth() const { return m_WindowWidth; }
    int32_t GetWindowHeight() const { return m_WindowHeight; }
    int32_t GetDisplayIndex() const { return m_DisplayIndex; }
    int32_t GetRefreshRate() const { return m_RefreshRate; }
    bool IsPopupWindow() const { return m_PopupWindow; }
    bool IsUsingNativeResolution() const { return m_UsingNativeResolution; }
    bool HasDownscaledViewport() const { return m_DownscaleColor != nullptr; }
    bool IsCursorVisibleApplied() const { return m_CursorVisibleApplied; }

private:
    void ReadDesktopMode(int32_t display);
    void CreateMainWindow(int32_t width, int32_t height, bool fullscreen);
    void ApplyResolutionChange(GLContext* context, int32_t renderer);
    void RebuildVulkanSwapChain();
    void SaveScreenPreferences() const;
    void DestroyWindow();

    SDL_Window* m_Window = nullptr;
    bool m_CursorVisibleRequested = true;
    int32_t m_CursorLockMode = 0;
    bool m_CursorVisibleApplied = true;
    bool m_SDLCursorShown = true;
    int32_t m_DesktopWidth = 0;
    int32_t m_DesktopHeight = 0;
    int32_t m_DesktopRefreshRate = 0;
    dynamic_array<Resolution> m_Resolutions;
    int32_t m_RenderWidth = 0;
    int32_t m_RenderHeight = 0;
    int32_t m_WindowWidth = 0;
    int32_t m_WindowHeight = 0;
    int32_t m_WindowX = 0;
    int32_t m_WindowY = 0;
    int32_t m_RefreshRate = 60;
    int32_t m_DisplayIndex = -1;
    bool m_PopupWindow = false;
    bool m_UsingNativeResolution = false;
    const QualitySetting* m_QualityLevel = nullptr;
    SurfaceRecord* m_DownscaleColor = nullptr;
    SurfaceRecord* m_DownscaleDepth = nullptr;
    SurfaceRecord* m_SavedBackBufferColor = nullptr;
    SurfaceRecord* m_SavedBackBufferDepth = nullptr;
    bool m_Stereoscopic3D = false;
    bool m_DisplaysActivated = false;
    bool m_DisplaysActivationTried = false;
};

// Null before the engine's start and after its shutdown.
ScreenManagerLinux& GetScreenManager();
ScreenManagerLinux* GetScreenManagerPtr();
void CreateScreenManager();
void ReleaseScreenManager();
