#pragma once
// Renderer identifiers and names, the graphics options of the command line,
// the start-up probe, the threading mode and the making of the main device.

#include <cstdint>

class GfxDevice;
struct SDL_Window;

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeNonThreaded = 1,
    kGfxThreadingModeThreaded = 2,
    kGfxThreadingModeLegacyJobs = 3,
    kGfxThreadingModeNativeJobs = 4,
    // Requests only: resolved when the device is made.
    kGfxThreadingModeJobsFromSettings = 5,
    kGfxThreadingModeAuto = 6,
};

// "Unknown device type" above 23 (negative values included); "" for an
// identifier below 24 that names no renderer.
const char* GetGfxDeviceRendererName(int32_t renderer);

bool IsThreadingAllowedForRenderer(int32_t renderer);
bool SupportsNativeGraphicsJobs(int32_t renderer);
// 4 becomes 3 without native graphics jobs; any mode becomes 0 where
// threading is not allowed.
int32_t AdjustThreadingModeForRenderer(int32_t mode, int32_t renderer);

// Written on the main thread before the device exists, read afterwards.
int32_t GetGfxThreadingRequest();
void SetGfxThreadingRequest(int32_t request);
// -1 for none; 0 to 23 count as forced.
int32_t GetForcedGfxRenderer();
void SetForcedGfxRenderer(int32_t renderer);
// 0 for none; the OpenGL context levels of the window layer otherwise.
int32_t GetRequestedGLContextLevel();
void SetRequestedGLContextLevel(int32_t level);
// Back to the values before any option was read.
void ResetGfxDeviceOptions();

// The threading and renderer options; before "nographics" forces renderer 4.
void ParseGfxDeviceCommandLine();
// A request 5 or 6 resolved from the session, the player settings and the
// processors; 0 to 4 as they are.
int32_t ResolveGfxThreadingMode(int32_t request);
struct PlayerSettings;
// The same from given answers; settings may be null.
int32_t ResolveGfxThreadingMode(int32_t request, bool interactive, const PlayerSettings* settings,
                                int32_t processorCount);

// The start-up probe: only 4, 17 (a master context for level, 12 for 0) and
// 21 (the Vulkan probe) can pass.
bool IsRendererSupported(int32_t renderer, int32_t glContextLevel, SDL_Window* window);

// The main device, installed for the calling thread; null when no renderer
// can be made.
GfxDevice* CreateGfxDevice();
// One attempt, in the threading mode adjusted for the renderer.
GfxDevice* CreateGfxDeviceForRenderer(int32_t renderer, uint32_t flags);
// The device that executes commands, made on the calling thread.
GfxDevice* CreateRealGfxDevice(int32_t renderer);
// Sends the plug-ins the shutdown event of the OpenGL or Vulkan device made
// last, once; the device destruction calls it before the device goes.
void AnnounceDeviceShutdownToPlugins();
// The real device and, in modes 1 to 3, the recording client in front of it.
GfxDevice* CreateClientDevice(int32_t renderer, uint32_t flags);
