#pragma once
// The OpenGL contexts of the player's windows: the master context the
// OpenGL device owns, the current context of the main window that frames
// are rendered with, the version ladder that finds the highest core profile
// the driver gives, activation on a thread, the swap interval and
// presentation. Main-thread state, touched while the graphics context is
// held (see GraphicsContextHold).
#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLVersionTable.h"

struct SDL_Window;

struct GLContext
{
    SDL_Window* window = nullptr;
    // Null when creation failed.
    void* handle = nullptr;
    uint64_t reserved = 0;

    // "GLContext: failed to activate %p\n" and false when SDL refuses.
    bool MakeCurrent();
    // Makes the context current and, unless skipped, hands it to the OpenGL
    // device (the main thread's device on the main thread, the real device
    // elsewhere). False when SDL refused; the device is told regardless.
    bool Activate(bool skipDeviceNotify);
};

// Indices of the OpenGL device's version table.
inline constexpr int32_t kFirstCoreGLVersion = kFirstDesktopGLVersion;
inline constexpr int32_t kHighestGLVersion = kLastDesktopGLVersion;

// A core profile of the index; indices outside 5 to 12 ask for 4.5.
void SetGLContextVersion(int32_t versionIndex);
// The index of the version attributes now set; 0 when not in the table.
int32_t GetGLContextVersionIndex();

// Down from the version set until SDL makes a context, ending after 3.2
// ("Unable to find a supported OpenGL core profile\n", null). The context
// that was current stays current.
void* CreateSDLGLContext(SDL_Window* window);
// Null when no context could be made.
GLContext* CreateGLContext(SDL_Window* window);
// The version index is not used: the attributes SetGLContextVersion set
// apply, as the ladder leaves them.
void CreateMasterGLContext(int32_t versionIndex, SDL_Window* window);
// Made for the screen manager's window when missing.
GLContext* GetMasterGLContext();
bool HasMasterGLContext();
GLContext* GetCurrentGLContext();
void SetCurrentGLContext(GLContext* context);
int32_t GetMasterGLVersion();
void SetMasterGLVersion(int32_t versionIndex);

// The master context is refused ("GetMasterGraphicsContext() == contextHandle");
// the current context hands over to the master. Clears the caller's pointer.
void DeleteGLContext(GLContext*& context);
void DestroyMasterGLContext();
// Re-targets the master context at another window.
void SetMasterGLContextWindow(SDL_Window* window);

// The current context, always telling the device; false without one.
bool ActivateCurrentGLContext();
bool AcquireGLContextOnThisThread();
// Only a device with a render thread gives the context up.
void ReleaseGLContextOnThisThread();
// Contexts are never lost here.
bool QueryGLContextLost(bool& lost);

// min(vSyncCount, the device's largest); nothing for a null context.
void SetSwapIntervalForContext(GLContext* context, int32_t vSyncCount);
// Blits the downscaled viewport, swaps, then the device's after-swap step.
void PresentGLContext(GLContext* context);
void PresentCurrentGLContext();
