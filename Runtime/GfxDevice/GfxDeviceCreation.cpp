#include "Runtime/GfxDevice/GfxDeviceCreation.h"

#include <cstring>

#include "Platform/Linux/GLContext.h"
#include "Platform/Linux/SystemInfo.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/TextureHandleTable.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/vulkan/GfxDeviceVulkan.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"
#include "Runtime/Player/Plugins/NativePlugins.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"

namespace
{
constexpr int32_t kRendererCount = 24;
constexpr int32_t kNoForcedRenderer = -1;
constexpr int32_t kHighestGLContextLevel = 12;
constexpr int kVulkanUsable = 2;

const char* const kRendererNames[kRendererCount] = {
    "",
    "",
    "Direct3D 11",
    "",
    "Null",
    "",
    "",
    "",
    "OpenGL ES 2",
    "",
    "",
    "OpenGL ES 3",
    "PS Vita",
    "PS4",
    "Xbox One",
    "",
    "Metal",
    "OpenGL Core",
    "Direct3D 12",
    "Nintendo 3DS",
    "Wii U",
    "Vulkan",
    "Nintendo Switch (NVN)",
    "Xbox One D3D12",
};

// Main thread, before the device exists.
int32_t gThreadingRequest = kGfxThreadingModeAuto;
int32_t gForcedRenderer = kNoForcedRenderer;
int32_t gRequestedGLContextLevel = 0;

struct GLCoreOption
{
    const char* name;
    int32_t level;
};
constexpr GLCoreOption kGLCoreOptions[] = {
    {"force-glcore32", 5}, {"force-glcore33", 6},  {"force-glcore40", 7},  {"force-glcore41", 8},
    {"force-glcore42", 9}, {"force-glcore43", 10}, {"force-glcore44", 11}, {"force-glcore45", 12},
    {"force-glcore", 12},  {"force-opengl", 12},
};

bool HasOption(const char* name)
{
    return HasCommandLineOption(EngineString(name));
}

bool IsForced(int32_t renderer)
{
    return renderer >= 0 && renderer < kRendererCount;
}

bool IsInBuildList(const BuildSettings& settings, int32_t renderer)
{
    for (int32_t listed : settings.graphicsAPIs)
    {
        if (listed == renderer)
            return true;
    }
    return false;
}

// 18 is also taken when the build lists 2.
bool PassesBuildCheck(int32_t renderer)
{
    const BuildSettings* settings = BuildSettingsInstance();
    if (settings == nullptr)
        return false;
    return IsInBuildList(*settings, renderer) || (renderer == 18 && IsInBuildList(*settings, 2));
}

int32_t JobsModeFromSettings(const PlayerSettings* settings)
{
    const int32_t jobMode = settings != nullptr ? settings->graphicsJobMode : 0;
    return jobMode == 0 ? kGfxThreadingModeNativeJobs : kGfxThreadingModeLegacyJobs;
}

// Runs in registration order; an entry with user data gets it.
void CallBeforeDeviceCreation()
{
    GetEngineCallbacks().beforeGfxDeviceCreation.Invoke();
}

GfxDevice* FinishMainDevice(GfxDevice* device)
{
    SetGfxDevice(device);
    if (GetGfxThreadingMode() == kGfxThreadingModeDirect)
    {
        SetRealGfxDevice(device);
        SetRealGfxDeviceThread(CurrentThreadId());
    }
    FinishGraphicsCaps(*GetGraphicsCaps());
    if (GetGraphicsCaps()->supportsGPUFence)
        CreateGPUFencePool();
    // The null device's active target is its back buffer from the start;
    // render textures, which would make it so for every device, do not
    // exist in this player yet.
    GetPlayerLoopSlotTable()[kPlayerLoopGfxDeviceUpdateSlot] = &GfxDeviceUpdateStep;
    return device;
}
} // namespace

const char* GetGfxDeviceRendererName(int32_t renderer)
{
    if (static_cast<uint32_t>(renderer) >= static_cast<uint32_t>(kRendererCount))
        return "Unknown device type";
    return kRendererNames[renderer];
}

bool IsThreadingAllowedForRenderer(int32_t renderer)
{
    switch (renderer)
    {
    case 2:
    case 4:
    case 8:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

bool SupportsNativeGraphicsJobs(int32_t renderer)
{
    return renderer == 13 || renderer == 18 || renderer == 21 || renderer == 23;
}

int32_t AdjustThreadingModeForRenderer(int32_t mode, int32_t renderer)
{
    if (mode == kGfxThreadingModeNativeJobs && !SupportsNativeGraphicsJobs(renderer))
        mode = kGfxThreadingModeLegacyJobs;
    if (!IsThreadingAllowedForRenderer(renderer))
        mode = kGfxThreadingModeDirect;
    return mode;
}

int32_t GetGfxThreadingRequest()
{
    return gThreadingRequest;
}

void SetGfxThreadingRequest(int32_t request)
{
    gThreadingRequest = request;
}

int32_t GetForcedGfxRenderer()
{
    return gForcedRenderer;
}

void SetForcedGfxRenderer(int32_t renderer)
{
    gForcedRenderer = renderer;
}

int32_t GetRequestedGLContextLevel()
{
    return gRequestedGLContextLevel;
}

void SetRequestedGLContextLevel(int32_t level)
{
    gRequestedGLContextLevel = level;
}

void ResetGfxDeviceOptions()
{
    gThreadingRequest = kGfxThreadingModeAuto;
    gForcedRenderer = kNoForcedRenderer;
    gRequestedGLContextLevel = 0;
}

void ParseGfxDeviceCommandLine()
{
    if (HasOption("force-gfx-direct"))
        gThreadingRequest = kGfxThreadingModeDirect;
    else if (HasOption("force-gfx-st"))
        gThreadingRequest = kGfxThreadingModeNonThreaded;
    else if (HasOption("force-gfx-mt"))
        gThreadingRequest = kGfxThreadingModeThreaded;

    if (HasOption("force-gfx-jobs"))
    {
        // The value is compared byte for byte; the option name is not.
        const EngineString value = GetCommandLineOptionValue(EngineString("force-gfx-jobs"));
        if (value == "native")
            gThreadingRequest = kGfxThreadingModeNativeJobs;
        else if (value == "legacy")
            gThreadingRequest = kGfxThreadingModeLegacyJobs;
        else if (value == "off")
            gThreadingRequest = kGfxThreadingModeThreaded;
        else
            gThreadingRequest = kGfxThreadingModeJobsFromSettings;
    }

    for (const GLCoreOption& option : kGLCoreOptions)
    {
        if (HasOption(option.name))
        {
            gForcedRenderer = kGfxRendererOpenGLCore;
            gRequestedGLContextLevel = option.level;
            break;
        }
    }
    if (HasOption("force-vulkan"))
        gForcedRenderer = kGfxRendererVulkan;
}

int32_t ResolveGfxThreadingMode(int32_t request, bool interactive, const PlayerSettings* settings,
                                int32_t processorCount)
{
    if (request == kGfxThreadingModeAuto)
    {
        if (!interactive)
            return kGfxThreadingModeNonThreaded;
        if (settings != nullptr && settings->graphicsJobs != 0)
            return JobsModeFromSettings(settings);
        return processorCount >= 2 ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect;
    }
    // The "graphicsJobs" flag is not asked here: the request names jobs.
    if (request == kGfxThreadingModeJobsFromSettings)
        return JobsModeFromSettings(settings);
    return request;
}

int32_t ResolveGfxThreadingMode(int32_t request)
{
    return ResolveGfxThreadingMode(request, IsInteractiveSession(), PlayerSettingsInstance(), GetProcessorCount());
}

bool IsRendererSupported(int32_t renderer, int32_t glContextLevel, SDL_Window* window)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLCore:
        CreateMasterGLContext(glContextLevel != 0 ? glContextLevel : kHighestGLContextLevel, window);
        if (!HasMasterGLContext())
        {
            LogPrintf("Failed to create valid graphics context: please ensure you meet the minimum requirements\n"
                      "E.g. OpenGL core profile 3.2 or later for OpenGL Core renderer\n");
            return false;
        }
        return true;
    case kGfxRendererVulkan:
        return DetectVulkanSupport() == kVulkanUsable;
    case kGfxRendererNull:
        return true;
    default:
    {
        const EngineString message = PrintfToString("Unknown renderer %d", renderer);
        LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
        return false;
    }
    }
}

namespace
{
// The OpenGL and Vulkan devices tell the plug-ins of their birth and death;
// the null device does not.
int32_t g_AnnouncedPluginRenderer = kGfxRendererNone;

GfxDevice* AnnounceDeviceToPlugins(GfxDevice* device, int32_t renderer)
{
    if (device == nullptr)
        return nullptr;
    g_AnnouncedPluginRenderer = renderer;
    // Null on OpenGL: plug-ins reach the context that is current.
    SendGraphicsDeviceEventToPlugins(device->GetNativeGfxDevice(), renderer, kGfxDeviceEventInitialize);
    return device;
}
} // namespace

void AnnounceDeviceShutdownToPlugins()
{
    if (g_AnnouncedPluginRenderer == kGfxRendererNone)
        return;
    const int32_t renderer = g_AnnouncedPluginRenderer;
    g_AnnouncedPluginRenderer = kGfxRendererNone;
    SendGraphicsDeviceEventToPlugins(nullptr, renderer, kGfxDeviceEventShutdown);
}

GfxDevice* CreateRealGfxDevice(int32_t renderer)
{
    SetRealGfxDeviceThread(CurrentThreadId());
    switch (renderer)
    {
    case kGfxRendererNull:
        return CreateNullGfxDevice();
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
        return AnnounceDeviceToPlugins(CreateGfxDeviceGLES(renderer, gRequestedGLContextLevel), renderer);
    case kGfxRendererVulkan:
        return AnnounceDeviceToPlugins(CreateGfxDeviceVulkan(), renderer);
    default:
        return nullptr;
    }
}

GfxDevice* CreateClientDevice(int32_t renderer, uint32_t flags)
{
    return CreateRecordingClientDevice(renderer, flags);
}

GfxDevice* CreateGfxDeviceForRenderer(int32_t renderer, uint32_t flags)
{
    const int remembered = GetGfxThreadingMode();
    SetGfxThreadingMode(AdjustThreadingModeForRenderer(remembered, renderer));
    GfxDevice* device = CreateClientDevice(renderer, flags);
    if (device == nullptr)
        SetGfxThreadingMode(remembered);
    return device;
}

GfxDevice* CreateGfxDevice()
{
    SetGfxThreadingMode(ResolveGfxThreadingMode(gThreadingRequest));
    CallBeforeDeviceCreation();
    CreateTextureHandleTable();

    if (IsForced(gForcedRenderer))
    {
        const char* name = GetGfxDeviceRendererName(gForcedRenderer);
        LogPrintf("Forcing GfxDevice: %s\n", name);
        if (gForcedRenderer != kGfxRendererNull && !PassesBuildCheck(gForcedRenderer))
        {
            const EngineString message = PrintfToString(
                "Forced GfxDevice '%s' was not built from editor, shaders will not be available\n", name);
            LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
            if (!HasOption("force-gfx-without-build"))
            {
                // Nothing made here may outlive the failure.
                DestroyTextureHandleTable();
                return nullptr;
            }
        }
        if (GfxDevice* device = CreateGfxDeviceForRenderer(gForcedRenderer, 0))
            return FinishMainDevice(device);
    }

    if (const BuildSettings* settings = BuildSettingsInstance())
    {
        for (int32_t renderer : settings->graphicsAPIs)
        {
            if (GfxDevice* device = CreateGfxDeviceForRenderer(renderer, 0))
                return FinishMainDevice(device);
        }
    }

    const int previous = GetGfxThreadingMode();
    SetGfxThreadingMode(previous == kGfxThreadingModeNativeJobs ? kGfxThreadingModeLegacyJobs : previous);
    if (GfxDevice* device = CreateClientDevice(kGfxRendererOpenGLCore, 0))
        return FinishMainDevice(device);
    SetGfxThreadingMode(previous);
    DestroyTextureHandleTable();
    return nullptr;
}
