#include "Runtime/Player/PlayerGraphicsStartup.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ScalableBufferManager.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/EngineLifecycle/EngineInitialization.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameManagerLoading.h"
#include "Runtime/Rendering/PredefinedVertexFormats.h"

namespace
{
bool StartGfxDevice()
{
    if (CreateGfxDevice() == nullptr)
        return false;
    CreateScalableBufferManagerIfMissing();
    CreateFrameTimingManager();
    CreatePredefinedVertexFormats();
    return true;
}

void StopGfxDevice()
{
    ClearPredefinedVertexFormats();
    DestroyFrameTimingManager();
    DestroyMainGfxDevice();
}
} // namespace

void InstallGraphicsDeviceHooks()
{
    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    hooks.createGfxDevice = &StartGfxDevice;
    hooks.destroyGfxDevice = &StopGfxDevice;
    hooks.isGfxDeviceCreated = &IsGfxDeviceCreated;
    hooks.finishPendingGfxJobs = &SyncAsyncGfxJobs;
}

bool PlayerInitEngineGraphics(bool batchMode, bool makeDevice)
{
    if (makeDevice)
    {
        if (!InitializeEngineGraphics(batchMode))
        {
            LogPrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
            return false;
        }
        const EngineString requirement = GetGpuRequirementMessage(*GetGraphicsCaps());
        if (!requirement.empty())
        {
            LogPrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", requirement.c_str());
            return false;
        }
    }
    const EngineString error = LoadGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", ~0u);
    if (!error.empty())
    {
        LogPrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    return true;
}
