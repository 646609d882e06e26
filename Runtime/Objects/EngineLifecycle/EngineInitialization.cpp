#include "Runtime/Objects/EngineLifecycle/EngineInitialization.h"

#include <pthread.h>

#include "Runtime/Assets/AsyncRead/AsyncReadManager.h"
#include "Runtime/Core/BuildVersion.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ExecutionOrderTable.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/EngineLifecycle/EngineTypeRegistration.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

namespace
{
// Main thread only; makes the graphics part run once per start.
bool g_GraphicsInitialized = false;

// The lists do not refuse a second entry of the same function themselves;
// a graphics start after a shutdown must not add one.
void RegisterOnce(EngineCallbacks::EventList& list, void (*callback)())
{
    if (list.IndexOf(callback) < 0)
        list.Register(callback);
}

} // namespace

bool InitializeEngine()
{
    const EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    SetMainThreadID(pthread_self());

    RegisterAllTypes();
    if (TypeRegistry* registry = GetTypeRegistry())
        registry->InitializeAllTypes();

    CallHook(hooks.createScriptExecutionOrderTable);
    CallHook(hooks.createManagedAttributeManager);
    CreateAsyncReadManager();
    GetMessageHandlerRegistry().Initialize(Object::GetClassType());

    for (int32_t i = 0; i < kManagerContextCount; ++i)
        SetGameManagerByIndex(i, nullptr);
    FillManagerContextTypes();

    CallHook(hooks.createTemporaryRenderTexturePool);

    ModuleCallbacks& modules = GetModuleCallbacks();
    RunModuleRegistrations(modules);
    modules.initialize.Invoke();

    CallHook(hooks.createScreenManager);
    CallHook(hooks.enumerateDisplays);
    CallHook(hooks.initializeInputBackend);

    if (TypeRegistry* registry = GetTypeRegistry())
        registry->CallInitializeCallbacks();

    CallHook(hooks.installPlayerLoopCallbacks);
    return true;
}

bool InitializeEngineGraphics(bool batchMode)
{
    if (g_GraphicsInitialized)
        return true;
    const EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    LogPrintf("Initialize engine version: %s\n", GetEngineVersionString());
    SetBatchMode(batchMode);

    // The flag stays clear on failure, so a later call tries again.
    if (hooks.createGfxDevice == nullptr || !hooks.createGfxDevice())
        return false;

    CallHook(hooks.createGfxDeviceHelperObject);
    CallHook(hooks.createNullDeviceInterface);
    InitializeJobSystem();
    CallHook(hooks.initializeGlobalMaximumShaderLOD);
    CallHook(hooks.createGlobalShaderPropertySheet);

    if (TypeRegistry* registry = GetTypeRegistry())
        registry->CallPostInitializeCallbacks();
    GetMessageHandlerRegistry().ResolveHandlers();

    InitializeBuiltinResources();
    CallHook(hooks.createBuiltinMeshGPUData);
    CallHook(hooks.loadErrorShader);

    EngineCallbacks& callbacks = GetEngineCallbacks();
    if (Object* graphicsSettings = GetGameManagerByIndex(kGraphicsSettingsManager))
    {
        RegisterOnce(callbacks.beforeFirstSceneLoad, &LoadAlwaysIncludedShaders);
        CallHook(hooks.applyGraphicsTierSettings, *graphicsSettings);
    }
    // Nothing raises this list; it only keeps the callback registered.
    RegisterOnce(callbacks.reservedEngine, &ClearSceneRenderers);

    g_GraphicsInitialized = true;
    callbacks.graphicsInitialized.Invoke();
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return g_GraphicsInitialized;
}

void SetEngineGraphicsInitialized(bool initialized)
{
    g_GraphicsInitialized = initialized;
}

void ClearSceneRenderers()
{
    CallHook(GetEngineLifecycleHooks().clearSceneRenderers);
}

void LoadAlwaysIncludedShaders()
{
    void (*load)(Object&) = GetEngineLifecycleHooks().loadAlwaysIncludedShaders;
    Object* graphicsSettings = GetGameManagerByIndex(kGraphicsSettingsManager);
    if (load != nullptr && graphicsSettings != nullptr)
        load(*graphicsSettings);
}

bool CompareScriptExecutionOrder(int32_t a, int32_t b)
{
    return CompareExecutionOrder(a, b);
}
