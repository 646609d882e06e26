#pragma once
// Header-only: the start-up, shutdown and scene-unload sequences call into
// subsystems that sit above the object layer (the graphics device, shaders,
// textures, the platform layer, the player loop) or that are not part of
// this library. Each such subsystem fills its entries here when it starts
// or during static initialisation; an empty entry means the step has
// nothing to do in this build. Being header-only, any library may fill an
// entry without linking the sequences.
#include <cstdint>
#include <utility>

class MonoBehaviour;
class Object;

struct EngineLifecycleHooks
{
    // Start without graphics.
    // The registrations of the classes of libraries above this one.
    void (*registerHigherLayerTypes)() = nullptr;
    void (*createScriptExecutionOrderTable)() = nullptr;
    void (*destroyScriptExecutionOrderTable)() = nullptr;
    void (*createManagedAttributeManager)() = nullptr;
    void (*destroyManagedAttributeManager)() = nullptr;
    void (*createTemporaryRenderTexturePool)() = nullptr;
    void (*destroyTemporaryRenderTexturePool)() = nullptr;
    // Destroys every pooled render texture; the pool may not exist.
    void (*destroyAllTemporaryRenderTextures)() = nullptr;
    void (*garbageCollectTemporaryRenderTextures)(int32_t frames) = nullptr;
    void (*createScreenManager)() = nullptr;
    void (*destroyScreenManager)() = nullptr;
    void (*enumerateDisplays)() = nullptr;
    void (*initializeInputBackend)() = nullptr;
    void (*freePlatformCursors)() = nullptr;
    void (*installPlayerLoopCallbacks)() = nullptr;

    // Graphics. Without createGfxDevice no device can be made.
    bool (*createGfxDevice)() = nullptr;
    void (*destroyGfxDevice)() = nullptr;
    bool (*isGfxDeviceCreated)() = nullptr;
    void (*finishPendingGfxJobs)() = nullptr;
    // The device call that readies the device for the engine's teardown.
    void (*prepareGfxDeviceForShutdown)() = nullptr;
    void (*invalidateGfxState)() = nullptr;
    void (*createGfxDeviceHelperObject)() = nullptr;
    void (*createNullDeviceInterface)() = nullptr;
    void (*destroyNullDeviceInterface)() = nullptr;
    void (*initializeGlobalMaximumShaderLOD)() = nullptr;
    void (*createGlobalShaderPropertySheet)() = nullptr;
    void (*destroyGlobalShaderPropertySheet)() = nullptr;
    void (*createBuiltinMeshGPUData)() = nullptr;
    void (*releaseBuiltinMeshGPUData)() = nullptr;
    void (*loadErrorShader)() = nullptr;
    void (*releaseErrorShader)() = nullptr;
    // Both receive the graphics settings manager (slot 6).
    void (*loadAlwaysIncludedShaders)(Object& graphicsSettings) = nullptr;
    void (*applyGraphicsTierSettings)(Object& graphicsSettings) = nullptr;
    void (*clearSceneRenderers)() = nullptr;
    void (*clearCurrentShaderPass)() = nullptr;
    // Every material that still exists drops its cached shader state.
    void (*clearMaterialShaderStates)() = nullptr;
    void (*releaseLightingGPUResources)() = nullptr;
    // The text rendering module's cached font objects.
    void (*releaseCachedFonts)() = nullptr;

    // Scripts.
    void (*notifyBehaviourBeforeDestroy)(MonoBehaviour& behaviour) = nullptr;
    void (*collectManagedGarbage)() = nullptr;

    // Scenes and per-scene state.
    void (*removeUnloadingScenes)() = nullptr;
    void (*updateAllRenderersAndLights)() = nullptr;
    void (*applyCurrentQualityLevel)(int32_t index, bool flag) = nullptr;
};

// Constant-initialised, so static initialisers of any library may fill it.
inline EngineLifecycleHooks g_EngineLifecycleHooks;

inline EngineLifecycleHooks& GetEngineLifecycleHooks()
{
    return g_EngineLifecycleHooks;
}

// Runs an entry when it is filled; an empty one is a step with nothing to do.
template<class... Parameters, class... Arguments>
inline void CallHook(void (*hook)(Parameters...), Arguments&&... arguments)
{
    if (hook != nullptr)
        hook(std::forward<Arguments>(arguments)...);
}
