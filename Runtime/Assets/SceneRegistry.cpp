#include "Runtime/Assets/SceneRegistry.h"

#include <new>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetMarking.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Serialization/SerializedData/SerializedDataUtility.h"

namespace
{
constexpr const char kSceneManagerAssembly[] = "OrvixEngine.CoreModule.dll";
constexpr const char kSceneManagerNamespace[] = "OrvixEngine.SceneManagement";
constexpr const char kSceneManagerClass[] = "SceneManager";
constexpr const char kDontDestroyOnLoadName[] = "DontDestroyOnLoad";

// Main thread only: made by the order-0 initialisers.
SceneRegistry* g_SceneRegistry = nullptr;

// Scenes travel to scripts as value types holding the handle, by reference.
void InvokeSceneManager(const char* method, int32_t* first, int32_t* second, const int32_t* mode)
{
    ManagedCall call;
    call.InitForStaticMethod(kSceneManagerAssembly, kSceneManagerNamespace, kSceneManagerClass, method);
    call.AddValueRef(first);
    if (second != nullptr)
        call.AddValueRef(second);
    if (mode != nullptr)
        call.AddEnum(*mode);
    call.Invoke();
}

void ForwardSceneUnloaded(int sceneHandle)
{
    int32_t handle = sceneHandle;
    InvokeSceneManager("Internal_SceneUnloaded", &handle, nullptr, nullptr);
}

void ForwardActiveSceneChanged(int previous, int next)
{
    int32_t previousHandle = previous;
    int32_t nextHandle = next;
    InvokeSceneManager("Internal_ActiveSceneChanged", &previousHandle, &nextHandle, nullptr);
}

void MarkSceneLevelManagersReachable(MarkingState& state)
{
    if (g_SceneRegistry == nullptr)
        return;
    for (size_t i = 0; i < g_SceneRegistry->GetSceneCount(); ++i)
        g_SceneRegistry->GetSceneAt(i)->MarkLevelManagersReachable(state);
}

int32_t HandleOf(const SceneRecord* scene)
{
    return scene != nullptr ? scene->GetHandle() : 0;
}

// Only 'A' to 'Z' fold.
bool EqualsNoCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    return aLength == bLength && CompareNoCaseN(a, b, aLength) == 0;
}

const char* AfterLastSlash(const EngineString& text)
{
    const char* start = text.c_str();
    for (size_t i = text.size(); i > 0; --i)
    {
        if (start[i - 1] == '/')
            return start + i;
    }
    return start;
}

bool IsListed(const dynamic_array<SceneRecord*>& list, const SceneRecord* scene)
{
    for (const SceneRecord* entry : list)
    {
        if (entry == scene)
            return true;
    }
    return false;
}

Object* ExistingObject(InstanceID id)
{
    return InstanceIDToObject(id, false);
}

Object* LevelManagerFromInstanceID(InstanceID id)
{
    Object* object = ExistingObject(id);
    return object != nullptr && object->IsDerivedFrom(LevelGameManager::GetClassType()) ? object : nullptr;
}

// Transform and GameObject calls of the scene layer.
SceneRecord* IntegratingOrActiveScene()
{
    return g_SceneRegistry != nullptr ? g_SceneRegistry->GetIntegratingOrActiveScene() : nullptr;
}

SceneRecord* ActiveScene()
{
    return g_SceneRegistry != nullptr ? g_SceneRegistry->GetActiveScene() : nullptr;
}

void AddRoot(SceneRecord* scene, Transform& transform)
{
    if (scene != nullptr)
        AttachRootToScene(scene, transform);
}

int32_t SceneHandleOf(const SceneRecord* scene)
{
    return scene != nullptr ? scene->GetHandle() : 0;
}

void ReleaseScenesForSingleLoadHook()
{
    if (g_SceneRegistry != nullptr)
        g_SceneRegistry->ReleaseScenesForSingleLoad();
}

const TransformSceneCalls kSceneCalls = {&IntegratingOrActiveScene, &ActiveScene, &AddRoot, &DetachRootFromScene};

const RegisterRuntimeInitializeAndCleanup s_SceneManagerRegistration(
    [](void*) { CreateSceneManager(); }, [](void*) { DestroySceneManager(); }, 0);
} // namespace

SceneRecord* SceneRecord::Create(MemoryLabel label, int32_t handle, const EngineString& path,
                                 const EngineString& sharedAssetsFile, const GUID& guid, int32_t buildIndex)
{
    void* storage = AllocateMemory(sizeof(SceneRecord), alignof(SceneRecord), label, kAllocateOptionNone, __FILE__,
                                   __LINE__);
    if (storage == nullptr)
        return nullptr;
    return ::new (storage) SceneRecord(label, handle, path, sharedAssetsFile, guid, buildIndex);
}

SceneRecord::SceneRecord(MemoryLabel label, int32_t handle, const EngineString& path,
                         const EngineString& sharedAssetsFile, const GUID& guid, int32_t buildIndex)
    : m_Label(label), m_ReferenceCount(1), m_Handle(handle), m_Path(kMemString), m_Name(kMemString),
      m_SharedAssetsFile(sharedAssetsFile.c_str(), sharedAssetsFile.size(), sharedAssetsFile.GetMemoryLabel()),
      m_BuildIndex(buildIndex), m_LoadingState(kSceneNotLoaded), m_LevelManagers{0, 0, 0, 0}
{
    m_Roots.previous = &m_Roots;
    m_Roots.next = &m_Roots;
    SetPath(path, guid);
}

SceneRecord::~SceneRecord()
{
    // Roots still listed must not point at a record that is gone.
    DetachAllRoots();
}

void SceneRecord::AddRef()
{
    // A new holder always comes from an existing one.
    m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

void SceneRecord::Release()
{
    // acq_rel: the last holder sees every other holder's writes before it frees.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemoryLabel label = m_Label;
    this->~SceneRecord();
    FreeMemory(this, label);
}

void SceneRecord::SetPath(const EngineString& path, const GUID& guid)
{
    m_Path.Assign(path.c_str(), path.size());
    const EngineString name = RemovePathExtension(GetLastPathComponent(path));
    m_Name.Assign(name.c_str(), name.size());
    m_GUID = guid;
}

void SceneRecord::SetName(const EngineString& text)
{
    m_Name.Assign(text.c_str(), text.size());
}

int32_t SceneRecord::GetRootCount() const
{
    int32_t count = 0;
    for (const TransformSceneRootLink* link = m_Roots.next; link != &m_Roots; link = link->next)
        ++count;
    return count;
}

void SceneRecord::GetRoots(dynamic_array<Transform*>& out) const
{
    for (const TransformSceneRootLink* link = m_Roots.next; link != &m_Roots; link = link->next)
        out.push_back(link->owner);
}

void SceneRecord::DestroyRoots()
{
    while (!IsRootListEmpty())
    {
        Transform* root = m_Roots.next->owner;
        GameObject* gameObject = root->GetGameObjectPtr();
        if (gameObject != nullptr)
            DestroyObjectWithChecks(gameObject, false);
        // A root whose destruction was refused (no immediate destruction
        // allowed now) leaves the list, so the unload still ends.
        if (!IsRootListEmpty() && m_Roots.next->owner == root)
            DetachRootFromScene(*root);
    }
}

void SceneRecord::DetachAllRoots()
{
    while (!IsRootListEmpty())
        DetachRootFromScene(*m_Roots.next->owner);
}

void SceneRecord::AssignLevelManagers(const ObjectAwakeQueue& loadedObjects)
{
    dynamic_array<AwakeQueueItem> items(kMemTempAlloc);
    for (int32_t bucket = 0; bucket < kAwakeBucketCount; ++bucket)
    {
        for (const AwakeQueueItem& item : loadedObjects.GetBucket(bucket))
            items.push_back(item);
    }
    AssignLevelManagersFrom(items.data(), items.size());
}

void SceneRecord::CreateDefaultLevelManagers()
{
    AssignLevelManagersFrom(nullptr, 0);
}

void SceneRecord::AssignLevelManagersFrom(const AwakeQueueItem* items, size_t count)
{
    const ManagerContext& context = GetManagerContext();
    for (InstanceID& id : m_LevelManagers)
        id = 0;
    for (int32_t slot = 0; slot < kLevelManagerCount; ++slot)
    {
        const TypeRecord* type = context.managerTypes[kFirstLevelManagerIndex + slot];
        if (type == nullptr)
            continue;
        for (size_t i = 0; i < count; ++i)
        {
            if (items[i].type != type)
                continue;
            if (ExistingObject(m_LevelManagers[slot]) != nullptr)
            {
                const EngineString message = PrintfToString("Multiple managers are loaded of type: %s", type->className);
                LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
                continue;
            }
            Object* manager = LevelManagerFromInstanceID(items[i].instanceID);
            m_LevelManagers[slot] = manager != nullptr ? manager->GetInstanceID() : 0;
        }
    }
    for (int32_t slot = 0; slot < kLevelManagerCount; ++slot)
    {
        const TypeRecord* type = context.managerTypes[kFirstLevelManagerIndex + slot];
        if (type == nullptr || ExistingObject(m_LevelManagers[slot]) != nullptr)
            continue;
        Object* manager = ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal);
        if (manager == nullptr)
        {
            m_LevelManagers[slot] = 0;
            continue;
        }
        manager->Reset();
        manager->AwakeAfterLoad(0);
        manager->SetName(type->className);
        m_LevelManagers[slot] = manager->GetInstanceID();
    }
}

void SceneRecord::ActivateLevelManagers()
{
    for (int32_t slot = 0; slot < kLevelManagerCount; ++slot)
    {
        if (Object* manager = ExistingObject(m_LevelManagers[slot]))
            SetGameManagerByIndex(kFirstLevelManagerIndex + slot, manager);
    }
}

void SceneRecord::DestroyLevelManagers()
{
    for (InstanceID& id : m_LevelManagers)
    {
        if (Object* manager = FindInObjectRegistry(id))
            DestroyObjectWithChecks(manager, false);
        id = 0;
    }
}

Object* SceneRecord::GetLevelManager(int32_t contextIndex) const
{
    const int32_t slot = contextIndex - kFirstLevelManagerIndex;
    if (slot < 0 || slot >= kLevelManagerCount)
        return nullptr;
    return ExistingObject(m_LevelManagers[slot]);
}

bool SceneRecord::HasLevelManager(const Object* object) const
{
    if (object == nullptr)
        return false;
    for (InstanceID id : m_LevelManagers)
    {
        if (id != 0 && ExistingObject(id) == object)
            return true;
    }
    return false;
}

void SceneRecord::MarkLevelManagersReachable(MarkingState& state) const
{
    for (InstanceID id : m_LevelManagers)
        MarkInstanceIDReachable(id, state);
}

void SceneRecord::SendSceneLoaded(int32_t mode) const
{
    int32_t handle = m_Handle;
    InvokeSceneManager("Internal_SceneLoaded", &handle, nullptr, &mode);
}

void SceneRecord::LinkRootAtEnd(Transform& transform)
{
    TransformSceneRootLink& link = transform.GetSceneRootLink();
    link.owner = &transform;
    link.previous = m_Roots.previous;
    link.next = &m_Roots;
    m_Roots.previous->next = &link;
    m_Roots.previous = &link;
    transform.SetSceneInternal(this);
}

void AttachRootToScene(SceneRecord* scene, Transform& transform)
{
    if (scene == nullptr || transform.GetSceneRootLink().IsLinked())
        return;
    scene->LinkRootAtEnd(transform);
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        GetEngineCallbacks().rootAddedToScene.Invoke(*gameObject);
}

void DetachRootFromScene(Transform& transform)
{
    TransformSceneRootLink& link = transform.GetSceneRootLink();
    if (link.IsLinked())
    {
        link.previous->next = link.next;
        link.next->previous = link.previous;
        link.previous = nullptr;
        link.next = nullptr;
    }
    transform.SetSceneInternal(nullptr);
}

bool GetSceneFileInfo(const EngineString& name, int32_t buildIndex, SceneFileInfo& info)
{
    info.scenePath.clear();
    info.levelFile.clear();
    info.sharedAssetsFile.clear();
    info.buildIndex = -1;
    const BuildSettings* settings = BuildSettingsInstance();
    const size_t sceneCount = settings != nullptr ? settings->scenes.size() : 0;
    if (buildIndex == -1)
    {
        info.buildIndex = settings != nullptr ? settings->GetBuildIndexOfScene(name) : -1;
    }
    else
    {
        info.buildIndex = buildIndex;
        if (static_cast<uint32_t>(buildIndex) >= sceneCount)
            return false;
    }
    if (info.buildIndex >= 0 && static_cast<size_t>(info.buildIndex) < sceneCount)
    {
        const EngineString& path = settings->scenes[static_cast<size_t>(info.buildIndex)];
        info.scenePath.Assign(path.c_str(), path.size());
        const EngineString level = settings->GetLevelFileName(info.buildIndex);
        info.levelFile.Assign(level.c_str(), level.size());
    }
    if (info.scenePath.empty() && info.levelFile.empty())
        return false;
    const EngineString shared = PrintfToString("sharedassets%d.assets", info.buildIndex);
    info.sharedAssetsFile.Assign(shared.c_str(), shared.size());
    return true;
}

bool IsSceneInLoadedAssetBundle(const EngineString&, EngineString&, EngineString&, EngineString&)
{
    return false;
}

SceneRegistry::SceneRegistry()
    : m_Scenes(kMemDynamicArray), m_PendingLoads(kMemDynamicArray), m_ActiveScene(nullptr),
      m_IntegrationStack(kMemDynamicArray),
      m_DontDestroyOnLoadScene(kMemSceneManager, AllocateInstanceID(), EngineString(kDontDestroyOnLoadName),
                               EngineString(kMemString), GUID(), -1)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.collectUnusedAssetRoots.Register(&MarkSceneLevelManagersReachable);
    callbacks.sceneRemoved.Register(&ForwardSceneUnloaded);
    callbacks.activeSceneChanged.Register(&ForwardActiveSceneChanged);
    m_DontDestroyOnLoadScene.SetLoadingState(kSceneLoaded);
}

SceneRegistry::~SceneRegistry()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.collectUnusedAssetRoots.Unregister(&MarkSceneLevelManagersReachable);
    callbacks.sceneRemoved.Unregister(&ForwardSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&ForwardActiveSceneChanged);
    // At process end the lists drop their references; records still held by
    // an operation go with the operation.
    for (SceneRecord* scene : m_PendingLoads)
        scene->Release();
    for (SceneRecord* scene : m_Scenes)
    {
        scene->DetachAllRoots();
        scene->Release();
    }
    m_DontDestroyOnLoadScene.DetachAllRoots();
    m_Scenes.FreeStorage();
    m_PendingLoads.FreeStorage();
    m_IntegrationStack.FreeStorage();
}

SceneRecord* SceneRegistry::GetSceneByHandle(int32_t handle)
{
    if (handle == 0)
        return nullptr;
    for (SceneRecord* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return m_DontDestroyOnLoadScene.GetHandle() == handle ? &m_DontDestroyOnLoadScene : nullptr;
}

SceneRecord* SceneRegistry::FindSceneByPath(const EngineString& path) const
{
    for (SceneRecord* scene : m_Scenes)
    {
        if (scene->GetPath() == path)
            return scene;
    }
    return nullptr;
}

SceneRecord* SceneRegistry::FindSceneByName(const EngineString& name) const
{
    const bool hasFolder = AfterLastSlash(name) != name.c_str();
    for (SceneRecord* scene : m_Scenes)
    {
        const EngineString& sceneName = scene->GetName();
        const char* compared = hasFolder ? sceneName.c_str() : AfterLastSlash(sceneName);
        const size_t length = sceneName.size() - static_cast<size_t>(compared - sceneName.c_str());
        if (EqualsNoCase(compared, length, name.c_str(), name.size()))
            return scene;
    }
    return nullptr;
}

SceneRecord* SceneRegistry::FindSceneByBuildIndex(int32_t index) const
{
    for (SceneRecord* scene : m_Scenes)
    {
        if (scene->GetBuildIndex() == index)
            return scene;
    }
    return nullptr;
}

SceneRecord* SceneRegistry::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_IntegrationStack.empty() ? nullptr : m_IntegrationStack.back();
}

SceneRecord* SceneRegistry::GetIntegratingOrActiveScene() const
{
    return m_IntegrationStack.empty() ? GetActiveScene() : m_IntegrationStack.back();
}

void SceneRegistry::GetScenesByHandles(const int32_t* handles, size_t count, dynamic_array<SceneRecord*>& out)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (SceneRecord* scene = GetSceneByHandle(handles[i]))
            out.push_back(scene);
    }
}

void SceneRegistry::GetOpenScenes(dynamic_array<SceneRecord*>& out) const
{
    out.reserve(out.size() + m_Scenes.size());
    for (SceneRecord* scene : m_Scenes)
    {
        if (scene->GetLoadingState() != kSceneNotLoaded)
            out.push_back(scene);
    }
}

bool SceneRegistry::IsLevelManagerOfAnyScene(const Object* object) const
{
    for (const SceneRecord* scene : m_Scenes)
    {
        if (scene->HasLevelManager(object))
            return true;
    }
    return false;
}

void SceneRegistry::ChangeActiveScene(SceneRecord* previous, SceneRecord* next)
{
    m_ActiveScene = next;
    next->ActivateLevelManagers();
    GetEngineCallbacks().activeSceneChanged.Invoke(HandleOf(previous), HandleOf(next));
}

bool SceneRegistry::SetActiveScene(SceneRecord* scene)
{
    if (scene == nullptr || !scene->IsLoaded() || scene == m_ActiveScene)
        return false;
    ChangeActiveScene(m_ActiveScene, scene);
    return true;
}

SceneRecord* SceneRegistry::CreateScene()
{
    SceneRecord* scene = SceneRecord::Create(kMemSceneManager, AllocateInstanceID(), EngineString(kMemString),
                                             EngineString(kMemString), GUID(), -1);
    if (scene == nullptr)
        return nullptr;
    m_Scenes.push_back(scene);
    scene->CreateDefaultLevelManagers();
    scene->SetLoadingState(kSceneLoaded);
    return scene;
}

void SceneRegistry::CreateInitialScene()
{
    SceneRecord* scene = CreateScene();
    if (scene != nullptr && scene->IsLoaded() && scene != m_ActiveScene)
        ChangeActiveScene(m_ActiveScene, scene);
}

bool SceneRegistry::DontDestroyOnLoad(Object* object)
{
    if (object == nullptr)
        return false;
    GameObject* gameObject = nullptr;
    if (object->IsDerivedFrom(GameObject::GetClassType()))
        gameObject = static_cast<GameObject*>(object);
    else if (object->IsDerivedFrom(Component::GetClassType()))
        gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
    else
        return false;
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        LogMessage("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.", 0, "",
                   __LINE__, kLogModeScriptWarning, 0, 0, 0);
        return false;
    }
    DetachRootFromScene(*transform);
    AttachRootToScene(&m_DontDestroyOnLoadScene, *transform);
    return true;
}

void SceneRegistry::CollectDontDestroyOnLoadObjects(std::set<InstanceID>& out)
{
    dynamic_array<Transform*> roots(kMemTempAlloc);
    m_DontDestroyOnLoadScene.GetRoots(roots);
    for (Transform* root : roots)
    {
        if (GameObject* gameObject = root->GetGameObjectPtr())
            CollectReferencedObjectIDs(gameObject->GetInstanceID(), out);
    }
}

bool SceneRegistry::RemoveFrom(dynamic_array<SceneRecord*>& list, SceneRecord* scene)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] != scene)
            continue;
        for (size_t j = i + 1; j < list.size(); ++j)
            list[j - 1] = list[j];
        list.pop_back();
        scene->Release();
        return true;
    }
    return false;
}

bool SceneRegistry::RemoveScene(SceneRecord* scene)
{
    if (scene == m_ActiveScene && IsListed(m_Scenes, scene))
        m_ActiveScene = nullptr;
    return RemoveFrom(m_Scenes, scene);
}

bool SceneRegistry::RemovePendingLoad(SceneRecord* scene)
{
    return RemoveFrom(m_PendingLoads, scene);
}

void SceneRegistry::BeginSceneIntegration(SceneRecord* scene)
{
    m_IntegrationStack.push_back(scene);
}

void SceneRegistry::FinishSceneLoad(SceneRecord* scene, int32_t mode)
{
    if (m_IntegrationStack.empty())
        return;
    SceneRecord* integrated = m_IntegrationStack.back();
    integrated->SetLoadingState(kSceneLoaded);
    // The list's reference goes after the stack's use; the operation still holds one.
    RemovePendingLoad(scene);
    m_IntegrationStack.pop_back();
    if (m_ActiveScene == nullptr && integrated->IsLoaded() && IsListed(m_Scenes, integrated))
        ChangeActiveScene(nullptr, integrated);
    scene->SendSceneLoaded(mode);
}

void SceneRegistry::ReleaseScenesForSingleLoad()
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i]->IsLoaded())
            GetEngineCallbacks().sceneRemoved.Invoke(m_Scenes[i]->GetHandle());
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        SceneRecord* scene = m_Scenes[i];
        if (scene->GetLoadingState() == kSceneLoading)
        {
            m_Scenes[kept++] = scene;
            continue;
        }
        if (scene->IsLoaded())
        {
            scene->DestroyLevelManagers();
            scene->DetachAllRoots();
        }
        scene->Release();
    }
    while (m_Scenes.size() > kept)
        m_Scenes.pop_back();
    m_ActiveScene = nullptr;
}

void SceneRegistry::ReleaseSceneContents(SceneRecord* scene)
{
    if (scene == m_ActiveScene)
    {
        for (SceneRecord* other : m_Scenes)
        {
            if (other != scene && other->IsLoaded())
            {
                ChangeActiveScene(scene, other);
                break;
            }
        }
    }
    scene->DestroyRoots();
    GetEngineCallbacks().sceneRemoved.Invoke(scene->GetHandle());
    scene->DestroyLevelManagers();
    scene->SetLoadingState(kSceneNotLoaded);
}

bool SceneRegistry::CanUnloadScene(SceneRecord* scene) const
{
    if (scene == nullptr || !IsListed(m_Scenes, scene))
        return false;
    switch (scene->GetLoadingState())
    {
    case kSceneNotLoaded: return true;
    case kSceneLoaded: break;
    default: return false;
    }
    if (CountLoadedScenes(m_Scenes) > 1)
        return true;
    const EngineString message = PrintfToString(
        "Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
        "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
        scene->GetPath().c_str(), scene->GetBuildIndex());
    LogMessage(message.c_str(), 0, "", 0, kLogModeScriptWarning, 0, 0, 0);
    return false;
}

bool SceneRegistry::UnloadScene(SceneRecord* scene)
{
    if (!CanUnloadScene(scene))
        return false;
    scene->SetLoadingState(kSceneUnloading);
    ReleaseSceneContents(scene);
    RemoveScene(scene);
    return true;
}

bool SceneRegistry::MergeScenes(SceneRecord* source, SceneRecord* destination)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return false;
    dynamic_array<Transform*> roots(kMemTempAlloc);
    source->GetRoots(roots);
    // Moved without the root-added event: the objects stay where they were.
    for (Transform* root : roots)
    {
        DetachRootFromScene(*root);
        destination->LinkRootAtEnd(*root);
    }
    GetEngineCallbacks().scenesMerged.Invoke(source->GetHandle(), destination->GetHandle());
    return UnloadScene(source);
}

void SceneRegistry::AbortPendingLoads()
{
    // The pending reference goes last: a record that has left the scenes
    // list already lives on that reference alone.
    for (SceneRecord* scene : m_PendingLoads)
    {
        ReleaseSceneContents(scene);
        RemoveScene(scene);
        scene->Release();
    }
    m_PendingLoads.FreeStorage();
}

void CreateSceneManager()
{
    if (g_SceneRegistry != nullptr)
        return;
    void* storage = AllocateMemory(sizeof(SceneRegistry), alignof(SceneRegistry), kMemSceneManager,
                                   kAllocateOptionNone, __FILE__, __LINE__);
    if (storage == nullptr)
        return;
    g_SceneRegistry = ::new (storage) SceneRegistry();
    SetTransformSceneCalls(&kSceneCalls);
    SetSceneHandleQuery(&SceneHandleOf);
    GetEngineLifecycleHooks().removeUnloadingScenes = &ReleaseScenesForSingleLoadHook;
}

void DestroySceneManager()
{
    if (g_SceneRegistry == nullptr)
        return;
    GetEngineLifecycleHooks().removeUnloadingScenes = nullptr;
    SetSceneHandleQuery(nullptr);
    SetTransformSceneCalls(nullptr);
    g_SceneRegistry->~SceneRegistry();
    FreeMemory(g_SceneRegistry, kMemSceneManager);
    g_SceneRegistry = nullptr;
}

SceneRegistry* GetSceneManager()
{
    return g_SceneRegistry;
}
