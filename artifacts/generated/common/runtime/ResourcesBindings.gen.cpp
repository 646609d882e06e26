#include "artifacts/generated/common/runtime/ResourcesBindings.gen.h"

#include <atomic>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Assets/PreloadManagerObjectLoading.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Resources/ResourceLoading.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
// Installed at start-up before any script runs; relaxed loads suffice.
std::atomic<const ResourcesBindings::LoadingQueueCalls*> g_LoadingQueue{nullptr};

ManagedObjectRef QueueResourceLoad(const InstanceID* ids, size_t count)
{
    return NewAsyncOperationWrapper(CreateResourcesLoadAsync(ids, count), "ResourceRequest");
}

ManagedObjectRef QueueUnloadUnusedAssets(bool includeManaged)
{
    return NewAsyncOperationWrapper(UnloadUnusedAssetsAsync(includeManaged), "AsyncOperation");
}

// The loading queue's operations, handed to scripts.
const ResourcesBindings::LoadingQueueCalls kPreloadQueueCalls = {&QueueResourceLoad, &QueueUnloadUnusedAssets};
} // namespace

namespace ResourcesBindings
{
ScriptingArray* FindObjectsOfTypeAll(ManagedObjectRef type)
{
    return FindObjectsOfTypeForScripting(type, 2);
}

ManagedObjectRef Load(ManagedStringRef path, ManagedObjectRef type)
{
    return LoadByPath(path, type);
}

ManagedObjectRef LoadAsyncInternal(ManagedStringRef path)
{
    EngineString text = EngineStringFromManaged(path);
    if (char* chars = text.GetMutableData())
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (chars[i] == '\\')
                chars[i] = '/';
        }
    }
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    CollectResourceLoadList(text, ids);
    const LoadingQueueCalls* queue = g_LoadingQueue.load(std::memory_order_relaxed);
    if (queue == nullptr || queue->queueResourceLoad == nullptr)
        return nullptr;
    return queue->queueResourceLoad(ids.data(), ids.size());
}

ManagedArrayRef LoadAll(ManagedStringRef path, ManagedObjectRef type)
{
    return LoadAllByPath(path, type);
}

ManagedObjectRef GetBuiltinResource(ManagedObjectRef type, ManagedStringRef path)
{
    return LoadBuiltinResource(GetBuiltinResourceManager(), type, path);
}

ManagedObjectRef GetBuiltinResourceFrom(BuiltinResourceManager& manager, ManagedObjectRef type, ManagedStringRef path)
{
    return LoadBuiltinResource(&manager, type, path);
}

void UnloadAsset(ManagedObjectRef object)
{
    UnloadAssetForScripting(NativeObjectOf<Object>(object));
}

ManagedObjectRef UnloadUnusedAssets()
{
    const LoadingQueueCalls* queue = g_LoadingQueue.load(std::memory_order_relaxed);
    if (queue == nullptr || queue->queueUnloadUnusedAssets == nullptr)
        return nullptr;
    return queue->queueUnloadUnusedAssets(true);
}

void SetLoadingQueueCalls(const LoadingQueueCalls* calls)
{
    g_LoadingQueue.store(calls, std::memory_order_relaxed);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Resources::FindObjectsOfTypeAll", InternalCallAddress(&FindObjectsOfTypeAll)},
    {"OrvixEngine.Resources::Load", InternalCallAddress(&Load)},
    {"OrvixEngine.Resources::LoadAsyncInternal", InternalCallAddress(&LoadAsyncInternal)},
    {"OrvixEngine.Resources::LoadAll", InternalCallAddress(&LoadAll)},
    {"OrvixEngine.Resources::GetBuiltinResource", InternalCallAddress(&GetBuiltinResource)},
    {"OrvixEngine.Resources::UnloadAsset", InternalCallAddress(&UnloadAsset)},
    {"OrvixEngine.Resources::UnloadUnusedAssets", InternalCallAddress(&UnloadUnusedAssets)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace ResourcesBindings

void RegisterResourcesBindings()
{
    // Scripts can call the asynchronous loads from here on.
    ResourcesBindings::SetLoadingQueueCalls(&kPreloadQueueCalls);
    for (size_t i = 0; i < ResourcesBindings::kInternalCallCount; ++i)
        RegisterInternalCall(ResourcesBindings::kInternalCalls[i].managedName,
                             ResourcesBindings::kInternalCalls[i].function);
}
