#pragma once
// What the real-time global-illumination module offers to the scene load,
// through its module interface slot (GetRealtimeGIInterface; null when the
// module is absent).
#include <cstdint>

class Object;

class RealtimeGIModuleInterface
{
public:
    virtual ~RealtimeGIModuleInterface() = default;
    // Loading thread: a scene load begins.
    virtual void BeginSceneLoad() = 0;
    // Loading thread, when real-time lightmaps are enabled, in this order.
    virtual void RefreshSystems() = 0;
    virtual void ResetCachedSelection() = 0;
    // Main thread, per integration step: true when the scene's lighting is in.
    virtual bool IntegrateSceneLighting(int32_t budgetMs, int32_t sceneHandle, Object& lightmapSettings,
                                        int32_t loadMode) = 0;
    // Main thread, once the current lightmap settings have taken in the scene.
    virtual void SceneLoaded(int32_t sceneHandle, int32_t loadMode) = 0;
};
