#include "Runtime/Assets/SceneManager/SceneLoadOperation.h"

#include <new>
#include <set>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Assets/PreloadManagerFrameCalls.h"
#include "Runtime/Core/AudioModuleInterface.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GI/Enlighten/RealtimeGIModuleInterface.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/RuntimeInitializeOnLoad/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Objects/ComponentQueries.h"
#include "Runtime/Objects/SceneObjectUnloading.h"
#include "Runtime/Objects/EngineMessages.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
// Objects kept across a single load carry this hide flag while it runs
// (bit 0x8000 of the object's header).
constexpr uint32_t kHideFlagKeptAcrossLoads = 0x4;
// Objects are awakened the way the store's integration awakens them.
constexpr int32_t kAwakeFromLoad = 3;

// Classes of a level file that are assets rather than scene objects.
constexpr const char* kAssetClassNames[] = {"Material", "Sprite", "AnimationClip", "Texture", "AudioClip", "Mesh"};

bool IsSceneObjectClass(const TypeRecord* type)
{
    if (type == nullptr)
        return false;
    for (const char* name : kAssetClassNames)
    {
        const TypeRecord* asset = FindTypeByName(name, 0);
        if (asset != nullptr && type->IsDerivedFrom(asset))
            return false;
    }
    return true;
}

void LoadingActivity()
{
    GetEngineCallbacks().loadingActivity.Invoke(1);
}

void RegisterLoadedObjects(const ObjectAwakeQueue& queue)
{
    for (int32_t bucket = 0; bucket < kAwakeBucketCount; ++bucket)
    {
        for (const AwakeQueueItem& item : queue.GetBucket(bucket))
        {
            if (item.object != nullptr)
                RegisterObject(item.object);
        }
    }
}

SceneLoadTimingCallbackList g_SceneLoadTimingCallbacks;
} // namespace

SceneLoadTimingCallbackList& GetSceneLoadTimingCallbacks()
{
    return g_SceneLoadTimingCallbacks;
}

SceneLoadOperation* SceneLoadOperation::Create(SceneRecord* scene, const EngineString& levelPath, int32_t loadMode,
                                               bool mustCompleteNextFrame)
{
    void* storage = AllocateMemory(sizeof(SceneLoadOperation), alignof(SceneLoadOperation), kMemFile,
                                   kAllocateOptionNone, __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    return ::new (storage) SceneLoadOperation(kMemFile, scene, levelPath, loadMode, mustCompleteNextFrame);
}

SceneLoadOperation::SceneLoadOperation(MemoryLabel label, SceneRecord* scene, const EngineString& levelPath,
                                       int32_t loadMode, bool mustCompleteNextFrame)
    : LoadObjectsOperation(label), m_Scene(scene), m_LevelPath(levelPath.c_str(), levelPath.size(), kMemString),
      m_AwakeQueue(kMemFile), m_LoadMode(loadMode), m_AllowSceneActivation(true), m_ExtraStepDone(false),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
    if (m_Scene != nullptr)
        m_Scene->AddRef();
}

SceneLoadOperation::~SceneLoadOperation()
{
    if (m_Scene != nullptr)
        m_Scene->Release();
}

void SceneLoadOperation::ReportTimes(float performMs, float integrateMainThreadMs, float integrateTimeSlicedMs,
                                     float totalMs)
{
    SceneLoadTiming timing;
    timing.buildIndex = m_Scene != nullptr ? m_Scene->GetBuildIndex() : -1;
    timing.performMs = performMs;
    timing.integrateMainThreadMs = integrateMainThreadMs;
    timing.integrateTimeSlicedMs = integrateTimeSlicedMs;
    timing.totalMs = totalMs;
    const EngineString name = m_Scene != nullptr ? m_Scene->GetName() : EngineString(kMemString);
    g_SceneLoadTimingCallbacks.Invoke(timing, name);
}

void SceneLoadOperation::PerformSceneLoad()
{
    PersistentStore* store = GetPersistentStore();
    if (store == nullptr || m_Scene == nullptr)
    {
        SetProgress(0.9f);
        return;
    }
    const EngineString& sharedAssets = m_Scene->GetSharedAssetsFile();
    if (const PreloadProceduralMaterialCalls* procedural = GetPreloadProceduralMaterialCalls())
        procedural->countLoad();
    if (RealtimeGIModuleInterface* gi = GetRealtimeGIInterface())
        gi->BeginSceneLoad();

    const EngineString loadError = store->GetLoadErrorMessage(m_LevelPath);
    if (!loadError.empty())
        LogMessage(loadError.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);

    // Global managers stored in a level file belong to the player, not the scene.
    dynamic_array<int64_t> fileLocalIDs(kMemSerialization);
    dynamic_array<const TypeRecord*> fileTypes(kMemSerialization);
    dynamic_array<int64_t> keptLocalIDs(kMemSerialization);
    dynamic_array<size_t> sceneObjectPositions(kMemSerialization);
    store->Lock();
    store->GetFileObjectsAndTypes(m_LevelPath, fileLocalIDs, fileTypes);
    for (size_t i = 0; i < fileLocalIDs.size(); ++i)
    {
        const TypeRecord* type = fileTypes[i];
        if (type != nullptr && type->IsDerivedFrom(GlobalGameManager::GetClassType()))
            continue;
        if (IsSceneObjectClass(type))
            sceneObjectPositions.push_back(keptLocalIDs.size());
        keptLocalIDs.push_back(fileLocalIDs[i]);
    }
    store->Unlock();

    // What the scene's shared assets list to load first (object 1 of the file).
    dynamic_array<InstanceID> preload(kMemSerialization);
    if (!sharedAssets.empty())
    {
        // Read on this thread, not integrated, unless it is loaded already.
        const InstanceID firstID = store->GetInstanceIDOfPathID(sharedAssets, 1);
        LoadProgress readOnly;
        store->LoadObjectsThreaded(&firstID, 1, readOnly, false);
        Object* first = store->GetObjectForLoadingThread(firstID);
        if (first != nullptr && first->IsDerivedFrom(PreloadData::GetClassType()))
            static_cast<PreloadData*>(first)->GetAssets(preload);
    }

    LoadProgress progress;
    progress.output = GetLoadProgressTarget();
    progress.scale = 0.9f;
    progress.total = static_cast<float>(keptLocalIDs.size() + preload.size());
    progress.handlers.push_back(GetProgressHandler());
    if (!preload.empty())
        store->LoadObjectsThreaded(preload.data(), static_cast<int32_t>(preload.size()), progress, false);
    preload.FreeStorage();

    if (!sharedAssets.empty())
    {
        store->LoadFileObjects(sharedAssets, nullptr, nullptr, -1, false, progress);
        QueuePendingIntegration();
    }

    dynamic_array<int32_t> ids(kMemSerialization);
    dynamic_array<int32_t> sceneIDs(kMemSerialization);
    store->Lock();
    if (!keptLocalIDs.empty() && ids.ResizeInitialized(keptLocalIDs.size()))
    {
        // New instance IDs: the scene's objects are copies, not file objects.
        store->LoadFileObjects(m_LevelPath, keptLocalIDs.data(), ids.data(), static_cast<int32_t>(ids.size()), true,
                               progress);
        for (size_t position : sceneObjectPositions)
        {
            if (ids[position] != 0)
                sceneIDs.push_back(ids[position]);
        }
        store->MovePendingObjectsToQueue(sceneIDs.data(), static_cast<int32_t>(sceneIDs.size()), m_AwakeQueue.queue);
    }
    QueuePendingIntegration();
    if (RealtimeGIModuleInterface* gi = GetRealtimeGIInterface())
    {
        const LightmapSettings* lighting = GetLightmapSettings();
        if (lighting != nullptr && lighting->GetGISettings().m_EnableRealtimeLightmaps)
        {
            gi->RefreshSystems();
            gi->ResetCachedSelection();
        }
    }
    // Both files are read once. Closing keeps their instance IDs: a later
    // reference into either reopens the file and meets the same objects.
    if (!store->IsExternalStream(m_LevelPath))
        store->UnloadFile(m_LevelPath, true);
    if (!sharedAssets.empty() && !store->IsExternalStream(sharedAssets))
        store->UnloadFile(sharedAssets, true);
    store->Unlock();
    SetProgress(0.9f);
}

bool SceneLoadOperation::IntegrateSceneTimeSliced(int32_t budgetMs)
{
    if (!IntegrateLoadedObjects(budgetMs))
        return false;
    // Activation comes at least one step after the loading work has ended; until
    // it has, the loading thread still fills the awake queue read below.
    if (GetState() != kPreloadOperationPerformed)
        return false;
    if (!m_ExtraStepDone)
    {
        m_ExtraStepDone = true;
        return false;
    }
    RealtimeGIModuleInterface* gi = GetRealtimeGIInterface();
    const TypeRecord* lightmapSettingsType = GetManagerContext().managerTypes[kLightmapSettingsManager];
    if (gi == nullptr || lightmapSettingsType == nullptr || m_Scene == nullptr)
        return true;
    for (const AwakeQueueItem& item : m_AwakeQueue.queue.GetBucket(kAwakeBucketGameManager))
    {
        if (item.type == lightmapSettingsType && item.object != nullptr)
            return gi->IntegrateSceneLighting(budgetMs, m_Scene->GetHandle(), *item.object, m_LoadMode);
    }
    return true;
}

void SceneLoadOperation::ActivateScene()
{
    SceneRegistry* registry = GetSceneManager();
    if (registry == nullptr || m_Scene == nullptr)
    {
        SetProgress(1.0f);
        return;
    }
    registry->BeginSceneIntegration(m_Scene);
    ReleaseBuffers();
    LoadingActivity();
    switch (m_LoadMode)
    {
    case kSceneLoadAdditive:
        RegisterLoadedObjects(m_AwakeQueue.queue);
        ActivateSceneObjects();
        LoadingActivity();
        break;
    case kSceneLoadFirstScene:
        ReplaceOpenScenes();
        LoadingActivity();
        if (Object* physicsManager = GetGameManagerByIndex(kPhysicsManager))
            physicsManager->AwakeAfterLoad(0);
        break;
    default: ReplaceOpenScenes(); break;
    }
    LoadingActivity();
    LightmapSettings::SceneLoaded(m_Scene->GetHandle(), m_AwakeQueue.queue, m_LoadMode);
    registry->FinishSceneLoad(m_Scene, m_LoadMode);
    if (m_LoadMode == kSceneLoadFirstScene)
    {
        if (RuntimeInitializeOnLoadManager* methods = GetRuntimeInitializeOnLoadManager())
            methods->ExecuteLoadMethods(0);
    }
    ReleaseBuffers();
    SetProgress(1.0f);
}

void SceneLoadOperation::ReplaceOpenScenes()
{
    SceneRegistry* registry = GetSceneManager();
    std::set<InstanceID> kept;
    registry->CollectDontDestroyOnLoadObjects(kept);
    // Only the flags set here are cleared afterwards.
    dynamic_array<InstanceID> flagged(kMemTempAlloc);
    for (InstanceID id : kept)
    {
        Object* object = FindInObjectRegistry(id);
        if (object == nullptr || (object->GetHideFlags() & kHideFlagKeptAcrossLoads) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kHideFlagKeptAcrossLoads);
        flagged.push_back(id);
    }
    LoadingActivity();
    if (AudioModuleInterface* audio = GetAudioInterface())
        audio->StopVideoTexturesForSceneReplacement();
    // Destroys the other scenes' objects and releases their records.
    UnloadSceneObjects();
    for (InstanceID id : flagged)
    {
        if (Object* object = FindInObjectRegistry(id))
            object->SetHideFlags(object->GetHideFlags() & ~kHideFlagKeptAcrossLoads);
    }
    RegisterLoadedObjects(m_AwakeQueue.queue);
    ActivateSceneObjects();
    RefreshAfterSceneLoad();
    LoadingActivity();
    if (m_LoadMode != kSceneLoadFirstScene)
    {
        MessageData data;
        data.type = &GetNonObjectTypeRecord(kNonObjectInt);
        data.data = m_Scene->GetBuildIndex();
        SendMessageToAllActiveGameObjects(kOnLevelWasLoadedMessage, data);
    }
}

void SceneLoadOperation::ActivateSceneObjects()
{
    m_Scene->AssignLevelManagers(m_AwakeQueue.queue);
    if (m_LoadMode != kSceneLoadAdditive)
        m_Scene->ActivateLevelManagers();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.beforeSceneIntegration.Invoke(m_Scene->GetHandle(), m_AwakeQueue, m_LoadMode);
    m_AwakeQueue.queue.AwakeAllInInstanceIDOrder(true);
    callbacks.afterSceneIntegration.Invoke(m_Scene->GetHandle(), m_AwakeQueue, m_LoadMode);
}

SceneUnloadOperation* SceneUnloadOperation::Create(int32_t sceneHandle)
{
    void* storage = AllocateMemory(sizeof(SceneUnloadOperation), alignof(SceneUnloadOperation), kMemDefault,
                                   kAllocateOptionNone, __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    return ::new (storage) SceneUnloadOperation(kMemDefault, sceneHandle);
}

SceneUnloadOperation::SceneUnloadOperation(MemoryLabel label, int32_t sceneHandle)
    : PreloadManagerOperation(label), m_SceneHandle(sceneHandle)
{
}

void SceneUnloadOperation::IntegrateMainThread()
{
    SceneRegistry* registry = GetSceneManager();
    SceneRecord* scene = registry != nullptr ? registry->GetSceneByHandle(m_SceneHandle) : nullptr;
    if (scene != nullptr && scene != &registry->GetDontDestroyOnLoadScene())
    {
        registry->ReleaseSceneContents(scene);
        registry->RemoveScene(scene);
    }
    m_SceneHandle = 0;
    SetProgress(1.0f);
}
