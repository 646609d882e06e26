#pragma once
// The player's record of its open scenes: one SceneRecord per open scene and
// the permanent "DontDestroyOnLoad" scene, the active scene, each scene's
// four level managers and its list of root Transforms, and the events that
// tell engine listeners and scripts about loads, unloads and the active
// scene. Main thread only, except a record's reference count.
#include <atomic>
#include <cstdint>
#include <set>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/GUID.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

class Object;
class ObjectAwakeQueue;
class PreloadManagerOperation;
struct AwakeQueueItem;
class SceneLoadOperation;
struct MarkingState;

enum SceneLoadingState : int32_t
{
    kSceneNotLoaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
    kSceneUnloading = 3,
};

// Load modes as scripts and the start-up see them.
enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadFirstScene = 2,
};

inline constexpr int32_t kLevelManagerCount = 4;
inline constexpr int32_t kFirstLevelManagerIndex = kOcclusionCullingSettingsManager;

class SceneRecord
{
public:
    // Made with the label and freed with it when the last reference goes.
    static SceneRecord* Create(MemoryLabel label, int32_t handle, const EngineString& path,
                               const EngineString& sharedAssetsFile, const GUID& guid, int32_t buildIndex);

    SceneRecord(MemoryLabel label, int32_t handle, const EngineString& path, const EngineString& sharedAssetsFile,
                const GUID& guid, int32_t buildIndex);
    ~SceneRecord();
    SceneRecord(const SceneRecord&) = delete;
    SceneRecord& operator=(const SceneRecord&) = delete;

    // Any thread.
    void AddRef();
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    MemoryLabel GetMemoryLabel() const { return m_Label; }
    int32_t GetHandle() const { return m_Handle; }
    const EngineString& GetPath() const { return m_Path; }
    const EngineString& GetName() const { return m_Name; }
    // Not changed after creation: the loading thread reads it.
    const EngineString& GetSharedAssetsFile() const { return m_SharedAssetsFile; }
    const GUID& GetGUID() const { return m_GUID; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    int32_t GetLoadingState() const { return m_LoadingState; }
    bool IsLoaded() const { return m_LoadingState == kSceneLoaded; }

    // The name becomes the path's last component without its extension.
    void SetPath(const EngineString& path, const GUID& guid);
    void SetName(const EngineString& text);
    void SetLoadingState(int32_t state) { m_LoadingState = state; }

    int32_t GetRootCount() const;
    bool IsRootListEmpty() const { return m_Roots.next == &m_Roots; }
    // In list order.
    void GetRoots(dynamic_array<Transform*>& out) const;
    // Destroys the game object of the first root until none is left.
    void DestroyRoots();
    void DetachAllRoots();

    // Picks the four level managers from the loaded objects (by exact class,
    // the first of a class kept), then makes the missing ones.
    void AssignLevelManagers(const ObjectAwakeQueue& loadedObjects);
    void CreateDefaultLevelManagers();
    // Puts the existing ones into their manager-context slots.
    void ActivateLevelManagers();
    void DestroyLevelManagers();
    // Index 24 to 27 of the manager context; null otherwise or when gone.
    Object* GetLevelManager(int32_t contextIndex) const;
    InstanceID GetLevelManagerID(int32_t slot) const { return m_LevelManagers[slot]; }
    bool HasLevelManager(const Object* object) const;
    void MarkLevelManagersReachable(MarkingState& state) const;
    // "Internal_SceneLoaded" (scene, mode) to scripts.
    void SendSceneLoaded(int32_t mode) const;

private:
    friend void AttachRootToScene(SceneRecord* scene, Transform& transform);
    friend void DetachRootFromScene(Transform& transform);
    friend class SceneRegistry;

    // Links an unlinked transform at the end of the roots, no event.
    void LinkRootAtEnd(Transform& transform);

    void AssignLevelManagersFrom(const AwakeQueueItem* items, size_t count);

    MemoryLabel m_Label;
    // Holders on other threads only add and drop; the final drop frees.
    std::atomic<int32_t> m_ReferenceCount;
    int32_t m_Handle;
    EngineString m_Path;
    EngineString m_Name;
    EngineString m_SharedAssetsFile;
    GUID m_GUID;
    int32_t m_BuildIndex;
    int32_t m_LoadingState;
    InstanceID m_LevelManagers[kLevelManagerCount];
    TransformSceneRootLink m_Roots;
};

// Appends the transform at the end of the scene's roots (nothing when it is
// listed already) and raises the root-added event for its game object.
void AttachRootToScene(SceneRecord* scene, Transform& transform);
// Unlinks the transform from its list; its scene becomes null either way.
void DetachRootFromScene(Transform& transform);

// What a scene load reads.
struct SceneFileInfo
{
    EngineString scenePath{kMemString};
    EngineString levelFile{kMemString};
    EngineString sharedAssetsFile{kMemString};
    int32_t buildIndex = -1;
};

bool GetSceneFileInfo(const EngineString& name, int32_t buildIndex, SceneFileInfo& info);
// Whether a loaded asset bundle provides the scene; none does in this player.
bool IsSceneInLoadedAssetBundle(const EngineString& name, EngineString& scenePath, EngineString& levelFile,
                                EngineString& sharedAssetsFile);

class SceneRegistry
{
public:
    SceneRegistry();
    virtual ~SceneRegistry();
    SceneRegistry(const SceneRegistry&) = delete;
    SceneRegistry& operator=(const SceneRegistry&) = delete;

    // A record of the list in any state, or the DontDestroyOnLoad scene.
    virtual SceneRecord* GetSceneByHandle(int32_t handle);
    // Moves the source's roots to the end of the destination's, then unloads
    // the source; the result is that unload's.
    virtual bool MergeScenes(SceneRecord* source, SceneRecord* destination);

    SceneRecord* FindSceneByPath(const EngineString& path) const;
    SceneRecord* FindSceneByName(const EngineString& name) const;
    SceneRecord* FindSceneByBuildIndex(int32_t index) const;
    // The active scene, else the scene being integrated, else null.
    SceneRecord* GetActiveScene() const;
    // Where awakened roots go: the scene being integrated, else the active one.
    SceneRecord* GetIntegratingOrActiveScene() const;
    void GetScenesByHandles(const int32_t* handles, size_t count, dynamic_array<SceneRecord*>& out);
    void GetOpenScenes(dynamic_array<SceneRecord*>& out) const;
    bool IsLevelManagerOfAnyScene(const Object* object) const;

    size_t GetSceneCount() const { return m_Scenes.size(); }
    SceneRecord* GetSceneAt(size_t index) const { return m_Scenes[index]; }
    const dynamic_array<SceneRecord*>& GetPendingLoads() const { return m_PendingLoads; }
    SceneRecord& GetDontDestroyOnLoadScene() { return m_DontDestroyOnLoadScene; }

    bool SetActiveScene(SceneRecord* scene);
    SceneRecord* CreateScene();
    void CreateInitialScene();
    // A root GameObject, or a component on one, joins the DontDestroyOnLoad scene.
    bool DontDestroyOnLoad(Object* object);
    void CollectDontDestroyOnLoadObjects(std::set<InstanceID>& out);
    bool RemoveScene(SceneRecord* scene);
    bool RemovePendingLoad(SceneRecord* scene);
    void BeginSceneIntegration(SceneRecord* scene);
    void FinishSceneLoad(SceneRecord* scene, int32_t mode);
    void ReleaseScenesForSingleLoad();
    void ReleaseSceneContents(SceneRecord* scene);

    bool CanUnloadScene(SceneRecord* scene) const;
    bool UnloadScene(SceneRecord* scene);
    void AbortPendingLoads();

    // The requests that queue operations (SceneManager/SceneRequests.cpp).
    // Each returns the creation reference of its operation to the caller.
    SceneLoadOperation* LoadBuildScene(const EngineString& name, int32_t buildIndex, int32_t mode,
                                       bool mustCompleteNextFrame);
    SceneLoadOperation* LoadSceneFromFiles(const EngineString& path, const EngineString& levelFile,
                                           const EngineString& sharedAssetsFile, const GUID& guid, int32_t buildIndex,
                                           int32_t mode, bool mustCompleteNextFrame, SceneRecord** record);
    SceneRecord* LoadSceneFromFilesNow(const EngineString& path, const EngineString& levelFile,
                                       const EngineString& sharedAssetsFile, const GUID& guid, int32_t buildIndex,
                                       int32_t mode);
    SceneLoadOperation* QueueSceneLoad(SceneRecord* scene, const EngineString& levelFile, int32_t mode,
                                       bool mustCompleteNextFrame);
    PreloadManagerOperation* UnloadSceneAsync(SceneRecord* scene);

private:
    static bool RemoveFrom(dynamic_array<SceneRecord*>& list, SceneRecord* scene);
    void ChangeActiveScene(SceneRecord* previous, SceneRecord* next);

    dynamic_array<SceneRecord*> m_Scenes;
    dynamic_array<SceneRecord*> m_PendingLoads;
    SceneRecord* m_ActiveScene;
    dynamic_array<SceneRecord*> m_IntegrationStack;
    SceneRecord m_DontDestroyOnLoadScene;
};

inline int32_t CountLoadedScenes(const dynamic_array<SceneRecord*>& list)
{
    int32_t count = 0;
    for (const SceneRecord* scene : list)
        count += scene->IsLoaded() ? 1 : 0;
    return count;
}

// The one registry, made by the order-0 initialisers; it installs the scene
// calls of Transforms and GameObjects, the DontDestroyOnLoad binding and the
// single-load release of the scene unloading.
void CreateSceneManager();
void DestroySceneManager();
SceneRegistry* GetSceneManager();
