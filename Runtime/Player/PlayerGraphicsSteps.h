#pragma once
// The player's screen and graphics start: the configuration dialog, the
// screen settings, the window and the choice of renderer, the engine's
// graphics, and then either a headless screen or the window's vsync,
// resolution and quality level.
#include <cstdint>

struct BuildSettings;
struct PlayerSettings;
struct PlayerStartupState;
struct SDL_Window;

inline constexpr int32_t kOpenGLCoreRenderer = 17;
inline constexpr int32_t kVulkanRenderer = 21;
inline constexpr int32_t kFallbackWindowWidth = 1024;
inline constexpr int32_t kFallbackWindowHeight = 768;

// What the steps call outside themselves. The program entry takes the
// engine's own (GetPlayerGraphicsStepCalls); every entry must be filled.
struct PlayerGraphicsStepCalls
{
    void (*announceStep)(int32_t number, const char* what) = nullptr;
    // The start-up configuration dialog; it may change the saved screen preferences.
    bool (*showStartupDialog)() = nullptr;
    void (*setGLContextVersion)(int32_t level) = nullptr;
    bool (*initializeScreen)(bool batchMode, int32_t width, int32_t height, bool fullScreen, int32_t quality,
                             int32_t monitor, bool popUp) = nullptr;
    SDL_Window* (*getWindow)() = nullptr;
    bool (*isRendererSupported)(int32_t renderer, int32_t glContextLevel, SDL_Window* window) = nullptr;
    // Makes the device (the null one without graphics) and loads the global managers.
    bool (*initEngineGraphics)(bool batchMode, bool makeDevice) = nullptr;
    bool (*initializeHeadlessScreen)() = nullptr;
    // -1 without a device.
    int32_t (*deviceRenderer)() = nullptr;
    int32_t (*deviceMaximumVSyncCount)() = nullptr;
    // The current quality level's "vSyncCount".
    int32_t (*qualityVSyncCount)() = nullptr;
    // Takes (true) and gives back (false) the device's context around the
    // window's context set-up, when another thread owns the real device.
    void (*holdDeviceContext)(bool hold) = nullptr;
    // Makes the window's OpenGL context current.
    void (*activateGLContext)(SDL_Window* window) = nullptr;
    void (*setGLContextVSync)(int32_t count, int32_t deviceMaximum) = nullptr;
    void (*updateManagedDisplayList)() = nullptr;
    bool (*applyStartupResolution)() = nullptr;
    // Applied at once.
    bool (*requestResolution)(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) = nullptr;
    void (*setQualityLevel)(int32_t index) = nullptr;
};

const PlayerGraphicsStepCalls& GetPlayerGraphicsStepCalls();

enum : int32_t
{
    // Without build settings no renderer is tried.
    kNoRendererChosen = -1,
    kRendererChoiceFailed = -2,
};

// The forced renderer (-1 none) alone, else the build's list in order; the
// first supported one. kRendererChoiceFailed after the error message.
int32_t ChoosePlayerRenderer(int32_t forcedRenderer, const BuildSettings* settings, int32_t glContextLevel,
                             SDL_Window* window, const PlayerGraphicsStepCalls& calls);

struct PlayerGraphicsStepsResult
{
    bool proceed = true;
    // The exit status when the start-up ends here.
    int32_t status = 0;
    int32_t renderer = kNoRendererChosen;
};

// Steps 22 to 26.
PlayerGraphicsStepsResult RunPlayerGraphicsSteps(PlayerStartupState& state, const PlayerGraphicsStepCalls& calls);

struct StartupResolution
{
    int32_t width = 0;
    int32_t height = 0;
    bool fullScreen = false;
};

// The saved screen size and mode over the player settings' defaults (a
// 1024 x 768 window without settings); a full screen without both saved
// sizes takes the desktop's when the settings ask for the native resolution.
StartupResolution ChooseStartupResolution(const PlayerSettings* settings, int32_t desktopWidth, int32_t desktopHeight);

// The quality level awakened from its preference, then the chosen
// resolution asked of the screen manager with the cursor shown; false when
// the request fails.
bool ApplyStartupResolution();

// The engine's start makes the screen manager and fills the display table;
// its shutdown releases the screen manager. The screen manager saves its
// settings in the player preferences and reads the quality level and the
// data folder through the player.
void InstallScreenManagerHooks();
