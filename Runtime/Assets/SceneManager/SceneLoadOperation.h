#pragma once
// Loading a scene through the loading queue: the loading thread reads the
// scene's shared-assets file and its level file, the main thread integrates
// the assets in time slices and then activates the scene in one step; and
// the matching unload operation. The scene registry makes and queues both.
#include <atomic>
#include <cstdint>

#include "Runtime/Assets/PreloadManagerObjectLoading.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/FixedCallbackList.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"

class SceneRecord;

// The objects of a scene that are not assets, awakened at activation; the
// list the before- and after-awake listeners receive.
struct SceneLoadedObjects
{
    explicit SceneLoadedObjects(MemoryLabel label) : queue(label) {}
    ObjectAwakeQueue queue;
};

struct SceneLoadTiming
{
    int32_t buildIndex;
    float performMs;
    float integrateMainThreadMs;
    float integrateTimeSlicedMs;
    float totalMs;
};

using SceneLoadTimingCallbackList = FixedCallbackList<void(const SceneLoadTiming& timing, const EngineString& name)>;
SceneLoadTimingCallbackList& GetSceneLoadTimingCallbacks();

class SceneLoadOperation : public LoadObjectsOperation
{
public:
    // Label "File"; takes a reference on the scene.
    static SceneLoadOperation* Create(SceneRecord* scene, const EngineString& levelPath, int32_t loadMode,
                                      bool mustCompleteNextFrame);

    SceneLoadOperation(MemoryLabel label, SceneRecord* scene, const EngineString& levelPath, int32_t loadMode,
                       bool mustCompleteNextFrame);
    ~SceneLoadOperation() override;

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(std::memory_order_relaxed); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_relaxed); }
    void ReportTimes(float performMs, float integrateMainThreadMs, float integrateTimeSlicedMs, float totalMs) override;
    void Perform() override { PerformSceneLoad(); }
    bool IntegrateTimeSliced(int32_t budgetMs) override { return IntegrateSceneTimeSliced(budgetMs); }
    void IntegrateMainThread() override { ActivateScene(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    SceneRecord* GetScene() const { return m_Scene; }
    int32_t GetLoadMode() const { return m_LoadMode; }
    const EngineString& GetLevelPath() const { return m_LevelPath; }

private:
    void PerformSceneLoad();
    bool IntegrateSceneTimeSliced(int32_t budgetMs);
    void ActivateScene();
    void ReplaceOpenScenes();
    void ActivateSceneObjects();

    SceneRecord* m_Scene;
    EngineString m_LevelPath;
    SceneLoadedObjects m_AwakeQueue;
    int32_t m_LoadMode;
    // Scripts set it on the main thread; read by the integration step.
    std::atomic<bool> m_AllowSceneActivation;
    bool m_ExtraStepDone;
    bool m_MustCompleteNextFrame;
};

class SceneUnloadOperation : public PreloadManagerOperation
{
public:
    // Label "Default".
    static SceneUnloadOperation* Create(int32_t sceneHandle);

    SceneUnloadOperation(MemoryLabel label, int32_t sceneHandle);

    void Perform() override {}
    // A handle that names no scene any more is ignored.
    void IntegrateMainThread() override;

    int32_t GetSceneHandle() const { return m_SceneHandle; }

private:
    int32_t m_SceneHandle;
};
