#pragma once
// Engine-wide event lists: a subsystem adds a function to a list, and the code
// that owns the event calls every function in it. The argument types belong
// to the subsystems that raise the events; they are only named here.

#include "Runtime/Core/FixedCallbackList.h"
#include "Runtime/Logging/LogMessageCallbacks.h"

class Camera;
class Object;
struct CullResults;
struct LightCullingSet;
struct MarkingState;
struct RendererList;
struct SceneLoadedObjects;
struct MonoScriptCache;

constexpr int kRendererTypeCullingListCount = 12;

struct EngineCallbacks
{
    using EventList = FixedCallbackList<void()>;
    using SceneList = FixedCallbackList<void(int sceneHandle)>;
    using SceneIntegrationList =
        FixedCallbackList<void(int sceneHandle, SceneLoadedObjects& loadedObjects, int loadMode)>;
    using ScenePairList = FixedCallbackList<void(int firstScene, int secondScene)>;
    using CameraList = FixedCallbackList<void(Camera& camera)>;
    using CullingList = FixedCallbackList<void(CullResults& results, RendererList& renderers)>;
    using IntList = FixedCallbackList<void(int value)>;

    EventList levelWasLoaded;
    EventList assemblyReloadCompleted;
    SceneList sceneRemoved;
    EventList afterUnloadUnusedAssets;
    EventList preloadThreadIteration;
    SceneIntegrationList beforeSceneIntegration;
    SceneIntegrationList afterSceneIntegration;
    FixedCallbackList<void(Object& root)> rootAddedToScene;
    FixedCallbackList<void(MarkingState& marking)> collectUnusedAssetRoots;
    FixedCallbackList<void(MonoScriptCache& cache)> scriptClassCached;
    EventList afterLoadIntegration;
    // Raised once the threading mode is resolved, before any device is made.
    EventList beforeGfxDeviceCreation;
    EventList engineInitializedNoGraphics;
    EventList graphicsDeviceCreated;
    EventList engineInitialized;
    EventList graphicsInitialized;
    EventList graphicsCapsInitialized;
    FixedCallbackList<void(int width, int height, bool fullScreen)> screenResized;
    EventList shutdownBegin;
    EventList shutdownObjectsDestroyed;
    EventList shutdownEnd;
    EventList reservedScripting;
    EventList spare22;
    EventList reservedAnalytics;
    EventList afterAssemblyReload;
    EventList reservedAnimator;
    EventList reservedGUI;
    EventList audioConfigurationChanged;
    FixedCallbackList<void(int first, int second, int third)> servicesEvent;
    IntList pauseStateChanged;
    EventList pausedLoopPass;
    EventList spare31;
    EventList beforeQuit;
    EventList reservedVR;
    EventList reservedPlayables1;
    EventList reservedVR2;
    EventList reservedPlayables2;
    EventList reservedEngine;
    EventList beforeFirstSceneLoad;
    CameraList cameraPreRender;
    CameraList cameraPreCull;
    CullingList sceneCulling;
    CullingList rendererTypeCulling[kRendererTypeCullingListCount];
    // The message entry point sits below this registry and owns the list; this
    // member names the same list so every event is reached from here.
    LogMessageCallbackList& logMessage = GetLogMessageCallbacks();
    ScenePairList activeSceneChanged;
    ScenePairList scenesMerged;
    FixedCallbackList<void(LightCullingSet& lights)> lightCulling;
    EventList lightProbesChanged;
    IntList loadingActivity;
    IntList graphicsDeviceEvent;
};

EngineCallbacks& GetEngineCallbacks();
