#include "Runtime/Player/PlayerGraphicsSteps.h"

#include <algorithm>

#include "Platform/Linux/Displays.h"
#include "Platform/Linux/GLContext.h"
#include "Platform/Linux/ScreenManager.h"
#include "Platform/Linux/ScreenPlayerCalls.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Player/PlayerDataFolder.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/PlayerGraphicsStartup.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/PlayerScreenSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/StartupDialog.h"
#include "Runtime/Player/PlayerStartupOptions.h"
#include "Runtime/Player/QualitySettings.h"

namespace
{
constexpr char kSavedFullScreenKey[] = "Screenmanager Is Fullscreen mode";
constexpr char kSavedWidthKey[] = "Screenmanager Resolution Width";
constexpr char kSavedHeightKey[] = "Screenmanager Resolution Height";
constexpr int32_t kGraphicsExitFailure = 1;
// The entry returns -1, which the process reports as 255.
constexpr int32_t kExitScreenManagerFailure = -1;

void LogGraphicsStepError(const EngineString& message)
{
    LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
}

void AnnounceGraphicsStep(int32_t number, const char* what)
{
    LogPrintf("Start-up step %d: %s\n", number, what);
}

bool InitializeManagedScreen(bool batchMode, int32_t width, int32_t height, bool fullScreen, int32_t quality,
                      int32_t monitor, bool popUp)
{
    // Batch mode opens the window too; its resolution changes are refused.
    (void)batchMode;
    (void)quality;
    ScreenManagerLinux* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->InitializeWindow(width, height, fullScreen, monitor, popUp);
}

SDL_Window* GetManagedScreenWindow()
{
    const ScreenManagerLinux* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWindow() : nullptr;
}

bool InitializeHeadlessManagedScreen()
{
    ScreenManagerLinux* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->InitializeHeadless();
}

int32_t MainDeviceRenderer()
{
    return IsGfxDeviceCreated() ? GetGfxDevice().GetRenderer() : -1;
}

int32_t MainDeviceMaximumVSyncCount()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? caps->maxVSyncCount : 0;
}

int32_t CurrentQualityVSyncCount()
{
    const QualitySettings* quality = QualitySettingsInstance();
    return quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
}

// Main thread only.
bool gHoldsMainDeviceContext = false;

void HoldMainDeviceContext(bool hold)
{
    if (hold && !gHoldsMainDeviceContext && IsGfxDeviceCreated() && !IsRealGfxDeviceThread())
    {
        GetGfxDevice().AcquireThreadOwnership();
        gHoldsMainDeviceContext = true;
    }
    else if (!hold && gHoldsMainDeviceContext)
    {
        GetGfxDevice().ReleaseThreadOwnership();
        gHoldsMainDeviceContext = false;
    }
}

// The main window's own context, beside the device's master context.
void ActivateWindowGLContext(SDL_Window* window)
{
    if (GLContext* context = CreateGLContext(window))
        SetCurrentGLContext(context);
    ActivateCurrentGLContext();
}

void SetWindowGLContextVSync(int32_t count, int32_t deviceMaximum)
{
    // The context bounds the count by the device's largest itself.
    (void)deviceMaximum;
    SetSwapIntervalForContext(GetCurrentGLContext(), count);
}

bool SetScreenResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate)
{
    ScreenManagerLinux* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->SetResolutionImmediate(width, height, fullScreen, refreshRate);
}

void SetCurrentQualityLevel(int32_t index)
{
    if (QualitySettings* quality = QualitySettingsInstance())
        quality->SetCurrentIndex(index, true);
}

void RunDisplayEnumeration()
{
    EnumerateDisplays();
}

void SaveScreenPreference(const char* key, int32_t value)
{
    PlayerPrefsStore::SetInt(key, value);
}

const QualitySetting* CurrentScreenQualityLevel()
{
    const QualitySettings* quality = QualitySettingsInstance();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

const PlayerGraphicsStepCalls kEngineGraphicsStepCalls = [] {
    PlayerGraphicsStepCalls calls;
    calls.announceStep = &AnnounceGraphicsStep;
    calls.showStartupDialog = &ShowStartupDialog;
    calls.setGLContextVersion = &SetGLContextVersion;
    calls.initializeScreen = &InitializeManagedScreen;
    calls.getWindow = &GetManagedScreenWindow;
    calls.isRendererSupported = &IsRendererSupported;
    calls.initEngineGraphics = &PlayerInitEngineGraphics;
    calls.initializeHeadlessScreen = &InitializeHeadlessManagedScreen;
    calls.deviceRenderer = &MainDeviceRenderer;
    calls.deviceMaximumVSyncCount = &MainDeviceMaximumVSyncCount;
    calls.qualityVSyncCount = &CurrentQualityVSyncCount;
    calls.holdDeviceContext = &HoldMainDeviceContext;
    calls.activateGLContext = &ActivateWindowGLContext;
    calls.setGLContextVSync = &SetWindowGLContextVSync;
    calls.updateManagedDisplayList = &PublishDisplayList;
    calls.applyStartupResolution = &ApplyStartupResolution;
    calls.requestResolution = &SetScreenResolutionImmediate;
    calls.setQualityLevel = &SetCurrentQualityLevel;
    return calls;
}();

PlayerGraphicsStepsResult StopStartup(int32_t status)
{
    PlayerGraphicsStepsResult result;
    result.proceed = false;
    result.status = status;
    return result;
}

// Step 26 with a window.
void SetUpWindowedScreen(const PlayerStartupState& state, const PlayerGraphicsStepCalls& calls)
{
    if (calls.deviceRenderer() == kOpenGLCoreRenderer)
    {
        calls.holdDeviceContext(true);
        calls.activateGLContext(calls.getWindow());
        const int32_t vSyncCount = calls.qualityVSyncCount();
        const int32_t deviceMaximum = calls.deviceMaximumVSyncCount();
        LogPrintf("Default vsync count %d\n", std::min(vSyncCount, deviceMaximum));
        calls.setGLContextVSync(vSyncCount, deviceMaximum);
        calls.holdDeviceContext(false);
    }
    calls.updateManagedDisplayList();
    if (!calls.applyStartupResolution())
        calls.requestResolution(kFallbackWindowWidth, kFallbackWindowHeight, false, 0);
    if (state.qualityOverride >= 0)
        calls.setQualityLevel(state.qualityOverride);
}
} // namespace

const PlayerGraphicsStepCalls& GetPlayerGraphicsStepCalls()
{
    return kEngineGraphicsStepCalls;
}

int32_t ChoosePlayerRenderer(int32_t forcedRenderer, const BuildSettings* settings, int32_t glContextLevel,
                             SDL_Window* window, const PlayerGraphicsStepCalls& calls)
{
    if (forcedRenderer >= 0)
    {
        if (calls.isRendererSupported(forcedRenderer, glContextLevel, window))
            return forcedRenderer;
        LogGraphicsStepError(PrintfToString("Forced renderer %d is not supported, exiting", forcedRenderer));
        return kRendererChoiceFailed;
    }
    if (settings == nullptr)
        return kNoRendererChosen;
    for (int32_t renderer : settings->graphicsAPIs)
    {
        if (calls.isRendererSupported(renderer, glContextLevel, window))
            return renderer;
    }
    LogGraphicsStepError(EngineString("No supported renderers found, exiting"));
    return kRendererChoiceFailed;
}

PlayerGraphicsStepsResult RunPlayerGraphicsSteps(PlayerStartupState& state, const PlayerGraphicsStepCalls& calls)
{
    PlayerGraphicsStepsResult result;
    const bool headless = state.batchMode || state.noGraphics;

    calls.announceStep(22, headless ? "configuration dialog (not in batch mode)" : "configuration dialog");
    if (!headless)
        calls.showStartupDialog();

    calls.announceStep(23, "screen settings");
    const PlayerScreenSettings screen = MergePlayerScreenSettings(state, PlayerSettingsInstance());

    calls.announceStep(24, state.noGraphics ? "window and renderer (none without graphics)" : "window and renderer");
    if (!state.noGraphics)
    {
        calls.setGLContextVersion(GetRequestedGLContextLevel());
        if (!calls.initializeScreen(state.batchMode, screen.width, screen.height, screen.fullScreen,
                                    state.qualityOverride, screen.monitor, state.popupWindow))
        {
            LogPrintf("Failed to initialize ScreenManager\n");
            return StopStartup(kExitScreenManagerFailure);
        }
        result.renderer = ChoosePlayerRenderer(GetForcedGfxRenderer(), BuildSettingsInstance(),
                                               GetRequestedGLContextLevel(), calls.getWindow(), calls);
        if (result.renderer == kRendererChoiceFailed)
            return StopStartup(kGraphicsExitFailure);
    }

    calls.announceStep(25, "engine graphics and the global managers");
    if (!calls.initEngineGraphics(state.batchMode, true))
    {
        LogPrintf("Failed to initialize player\n");
        return StopStartup(kGraphicsExitFailure);
    }

    calls.announceStep(26, headless ? "headless screen" : "screen, vsync, resolution and quality level");
    if (headless)
        calls.initializeHeadlessScreen();
    else
        SetUpWindowedScreen(state, calls);
    return result;
}

StartupResolution ChooseStartupResolution(const PlayerSettings* settings, int32_t desktopWidth, int32_t desktopHeight)
{
    const bool defaultFullScreen = settings != nullptr && settings->defaultIsFullScreen;
    const bool defaultNative = settings != nullptr && settings->defaultIsNativeResolution;
    StartupResolution chosen;
    chosen.fullScreen = PlayerPrefsStore::GetInt(kSavedFullScreenKey, defaultFullScreen ? 1 : 0) != 0;
    chosen.width = PlayerPrefsStore::GetInt(kSavedWidthKey,
                                            settings != nullptr ? settings->defaultScreenWidth : kFallbackWindowWidth);
    chosen.height = PlayerPrefsStore::GetInt(kSavedHeightKey, settings != nullptr ? settings->defaultScreenHeight
                                                                                  : kFallbackWindowHeight);
    const bool savedSize = PlayerPrefsStore::HasKey(kSavedWidthKey) && PlayerPrefsStore::HasKey(kSavedHeightKey);
    if (chosen.fullScreen && !savedSize && defaultNative)
    {
        chosen.width = desktopWidth;
        chosen.height = desktopHeight;
    }
    return chosen;
}

bool ApplyStartupResolution()
{
    if (QualitySettings* quality = QualitySettingsInstance())
        quality->AwakeAfterLoad(0);
    ScreenManagerLinux* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return false;
    const Resolution desktop = screen->GetCurrentResolution();
    const StartupResolution chosen = ChooseStartupResolution(PlayerSettingsInstance(), desktop.width, desktop.height);
    const bool applied = screen->SetResolutionImmediate(chosen.width, chosen.height, chosen.fullScreen, 0);
    screen->SetCursorVisible(true);
    return applied;
}

void InstallScreenManagerHooks()
{
    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    hooks.createScreenManager = &CreateScreenManager;
    hooks.destroyScreenManager = &ReleaseScreenManager;
    hooks.enumerateDisplays = &RunDisplayEnumeration;
    ScreenPlayerCalls& player = GetScreenPlayerCalls();
    player.setPreferenceInt = &SaveScreenPreference;
    player.currentQualityLevel = &CurrentScreenQualityLevel;
    player.dataFolder = &GetPlayerDataFolder;
}
