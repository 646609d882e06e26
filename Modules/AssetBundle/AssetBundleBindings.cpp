#include "Modules/AssetBundle/AssetBundleBindings.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadRequests.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleRequest.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/Wrappers/ManagedWrappers.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
// Null after raising: the caller returns at once.
AsyncOperation* OperationOrRaise(ManagedObjectRef self)
{
    auto* operation = static_cast<AsyncOperation*>(GetNativeObjectPointer(self));
    if (operation == nullptr)
        RaiseNullReferenceError("GetRef");
    return operation;
}

// Requests of both classes are made only here, so the operation behind a
// request's wrapper is always of the class the request stands for.
AssetBundleLoadFromAsyncOperation* BundleLoadOf(AsyncOperation* operation)
{
    return static_cast<AssetBundleLoadFromAsyncOperation*>(static_cast<PreloadManagerOperation*>(operation));
}

AssetBundleLoadAssetOperation* AssetLoadOf(AsyncOperation* operation)
{
    return static_cast<AssetBundleLoadAssetOperation*>(static_cast<PreloadManagerOperation*>(operation));
}

// The request takes over the creator's reference; without the class the
// reference goes and scripts get null (the load itself carries on and ends).
ManagedObjectRef NewRequest(AsyncOperation* operation, ScriptingClass* requestClass)
{
    ManagedObjectRef wrapper = NewManagedObject(reinterpret_cast<MonoClass*>(requestClass));
    if (wrapper == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    wrapper->cachedNativePointer = operation;
    operation->SetScriptingObject(wrapper);
    return wrapper;
}

ManagedObjectRef BundleWrapperOf(InstanceID id)
{
    return id != 0 ? ManagedWrapperOf(InstanceIDToObject(id, false)) : nullptr;
}

// The bundle of a finished synchronous load; the creator's reference goes.
ManagedObjectRef TakeLoadedBundle(AssetBundleLoadFromAsyncOperation* operation)
{
    const InstanceID id = operation->GetAssetBundleInstanceID();
    operation->Release();
    return BundleWrapperOf(id);
}

template<typename Operation> Operation* NewLoad(MemoryLabel label, uint32_t crc)
{
    Operation* operation = new (label, 16, __FILE__, __LINE__) Operation(label);
    if (operation != nullptr)
        operation->SetExpectedCrc(crc);
    return operation;
}

AssetBundleLoadFromFileAsyncOperation* NewFileLoad(MemoryLabel label, ManagedStringRef path, uint32_t crc,
                                                   uint64_t offset)
{
    auto* operation = NewLoad<AssetBundleLoadFromFileAsyncOperation>(label, crc);
    if (operation != nullptr)
    {
        operation->SetPath(EngineStringFromManaged(path));
        operation->SetOffset(offset);
    }
    return operation;
}

AssetBundleLoadFromStreamAsyncOperation* NewStreamLoad(MemoryLabel label, ManagedObjectRef stream, uint32_t crc,
                                                       uint32_t readBufferSize)
{
    auto* operation = NewLoad<AssetBundleLoadFromStreamAsyncOperation>(label, crc);
    if (operation != nullptr)
        operation->SetStream(stream, static_cast<int32_t>(readBufferSize));
    return operation;
}

ManagedArrayRef ObjectsToManaged(const dynamic_array<Object*>& objects)
{
    return ObjectArrayToManaged(objects, Object::GetClassType());
}

ManagedArrayRef StringsToManaged(const dynamic_array<EngineString>& texts)
{
    const int count = static_cast<int>(texts.size());
    ManagedArrayRef array =
        NewManagedArray(GetManagedStringClass(), static_cast<int>(sizeof(void*)), count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        SetManagedArrayObject(array, i, reinterpret_cast<ManagedObjectRef>(NewManagedStringFrom(texts[size_t(i)])));
    return array;
}

// Asset loads refuse streamed-scene bundles before any work. Null after
// raising.
AssetBundle* AssetBundleForAssetLoad(ManagedObjectRef self)
{
    AssetBundle* bundle = NativeSelfOrRaise<AssetBundle>(self);
    if (bundle != nullptr && bundle->m_IsStreamedSceneAssetBundle)
    {
        RaiseInvalidOperationError("%s", AssetBundleBindings::kStreamedSceneMessage);
        return nullptr;
    }
    return bundle;
}

ManagedObjectRef NewAssetRequest(AssetBundle* bundle, ManagedStringRef name, ManagedObjectRef type,
                                 bool withSubAssets)
{
    AssetBundleLoadAssetOperation* operation =
        CreateLoadAssetRequest(bundle, EngineStringFromManaged(name), type, withSubAssets);
    if (operation == nullptr)
        return nullptr;
    return NewRequest(operation, GetCoreManagedClasses().assetBundleRequest);
}
} // namespace

namespace AssetBundleBindings
{
ManagedObjectRef CreateRequest_get_assetBundle(ManagedObjectRef self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    if (operation == nullptr)
        return nullptr;
    PreloadManager& preload = GetPreloadManager();
    while (!operation->IsDone())
    {
        preload.UpdatePreloading();
        // A frame's integration can finish nothing, behind an operation whose
        // activation is held back; the full wait completes even that one.
        if (!operation->IsDone())
            preload.WaitForAllAsyncOperationsToComplete();
        // The wrapper may have let its operation go meanwhile.
        operation = OperationOrRaise(self);
        if (operation == nullptr)
            return nullptr;
    }
    return BundleWrapperOf(BundleLoadOf(operation)->GetAssetBundleInstanceID());
}

void CreateRequest_DisableCompatibilityChecks(ManagedObjectRef self)
{
    if (AsyncOperation* operation = OperationOrRaise(self))
        BundleLoadOf(operation)->SetCompatibilityChecks(false);
}

ManagedObjectRef Request_get_asset(ManagedObjectRef self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    if (operation == nullptr)
        return nullptr;
    return ManagedWrapperOf(AssetLoadOf(operation)->GetAsset());
}

ManagedArrayRef Request_get_allAssets(ManagedObjectRef self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    if (operation == nullptr)
        return nullptr;
    dynamic_array<Object*> assets(kMemTempAlloc);
    AssetLoadOf(operation)->GetAllAssets(assets);
    return ObjectsToManaged(assets);
}

void UnloadAllAssetBundles(bool unloadAllObjects)
{
    ::UnloadAllAssetBundles(unloadAllObjects);
}

ManagedArrayRef GetAllLoadedAssetBundles_Internal()
{
    dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
    GetAllLoadedAssetBundles(loaded);
    dynamic_array<Object*> bundles(kMemTempAlloc);
    if (!bundles.reserve(loaded.size()))
        return nullptr;
    for (const LoadedAssetBundle& entry : loaded)
        bundles.push_back(entry.bundle);
    return ObjectArrayToManaged(bundles, AssetBundle::GetClassType());
}

ManagedObjectRef LoadFromFileAsync(ManagedStringRef path, uint32_t crc, uint64_t offset)
{
    AssetBundleLoadFromFileAsyncOperation* operation = NewFileLoad(kMemDefault, path, crc, offset);
    if (operation == nullptr)
        return nullptr;
    operation->StartAsync();
    return NewRequest(operation, GetCoreManagedClasses().assetBundleCreateRequest);
}

ManagedObjectRef LoadFromFile(ManagedStringRef path, uint32_t crc, uint64_t offset)
{
    AssetBundleLoadFromFileAsyncOperation* operation = NewFileLoad(kMemTempAlloc, path, crc, offset);
    if (operation == nullptr)
        return nullptr;
    operation->LoadNow();
    return TakeLoadedBundle(operation);
}

ManagedObjectRef LoadFromMemoryAsync(ManagedArrayRef data, uint32_t crc)
{
    if (data == nullptr)
        return nullptr;
    auto* operation = NewLoad<AssetBundleLoadFromMemoryAsyncOperation>(kMemDefault, crc);
    if (operation == nullptr)
        return nullptr;
    // The collector may move the array once this call returns: the bytes are
    // copied into the converter before StartAsync hands the rest to a job.
    operation->StartAsync(ManagedArrayElementAddress(data, 0, 1), static_cast<uint64_t>(GetManagedArrayLength(data)));
    return NewRequest(operation, GetCoreManagedClasses().assetBundleCreateRequest);
}

ManagedObjectRef LoadFromMemory(ManagedArrayRef data, uint32_t crc)
{
    if (data == nullptr)
        return nullptr;
    auto* operation = NewLoad<AssetBundleLoadFromMemoryAsyncOperation>(kMemTempAlloc, crc);
    if (operation == nullptr)
        return nullptr;
    operation->LoadNow(ManagedArrayElementAddress(data, 0, 1), static_cast<uint64_t>(GetManagedArrayLength(data)));
    return TakeLoadedBundle(operation);
}

ManagedObjectRef LoadFromStreamAsyncInternal(ManagedObjectRef stream, uint32_t crc, uint32_t readBufferSize)
{
    AssetBundleLoadFromStreamAsyncOperation* operation = NewStreamLoad(kMemDefault, stream, crc, readBufferSize);
    if (operation == nullptr)
        return nullptr;
    operation->StartAsync();
    return NewRequest(operation, GetCoreManagedClasses().assetBundleCreateRequest);
}

ManagedObjectRef LoadFromStreamInternal(ManagedObjectRef stream, uint32_t crc, uint32_t readBufferSize)
{
    AssetBundleLoadFromStreamAsyncOperation* operation = NewStreamLoad(kMemTempAlloc, stream, crc, readBufferSize);
    if (operation == nullptr)
        return nullptr;
    operation->LoadNow();
    return TakeLoadedBundle(operation);
}

ManagedObjectRef get_mainAsset(ManagedObjectRef self)
{
    AssetBundle* bundle = NativeSelfOrRaise<AssetBundle>(self);
    return bundle != nullptr ? ManagedWrapperOf(bundle->GetMainAsset()) : nullptr;
}

bool get_isStreamedSceneAssetBundle(ManagedObjectRef self)
{
    AssetBundle* bundle = NativeSelfOrRaise<AssetBundle>(self);
    return bundle != nullptr && bundle->m_IsStreamedSceneAssetBundle;
}

bool Contains(ManagedObjectRef self, ManagedStringRef name)
{
    AssetBundle* bundle = NativeSelfOrRaise<AssetBundle>(self);
    return bundle != nullptr && !bundle->FindAssetsByName(EngineStringFromManaged(name)).empty();
}

ManagedObjectRef Load(ManagedObjectRef, ManagedStringRef, ManagedObjectRef)
{
    return nullptr;
}

ManagedObjectRef LoadAsync(ManagedObjectRef, ManagedStringRef, ManagedObjectRef)
{
    return nullptr;
}

ManagedArrayRef LoadAll(ManagedObjectRef, ManagedObjectRef)
{
    return nullptr;
}

ManagedObjectRef LoadAsset_Internal(ManagedObjectRef self, ManagedStringRef name, ManagedObjectRef type)
{
    AssetBundle* bundle = AssetBundleForAssetLoad(self);
    return bundle != nullptr ? ManagedWrapperOf(bundle->LoadAsset(EngineStringFromManaged(name), type)) : nullptr;
}

ManagedObjectRef LoadAssetAsync_Internal(ManagedObjectRef self, ManagedStringRef name, ManagedObjectRef type)
{
    AssetBundle* bundle = AssetBundleForAssetLoad(self);
    return bundle != nullptr ? NewAssetRequest(bundle, name, type, false) : nullptr;
}

ManagedArrayRef LoadAssetWithSubAssets_Internal(ManagedObjectRef self, ManagedStringRef name, ManagedObjectRef type)
{
    AssetBundle* bundle = AssetBundleForAssetLoad(self);
    if (bundle == nullptr)
        return nullptr;
    dynamic_array<Object*> assets(kMemTempAlloc);
    bundle->LoadAssetWithSubAssets(EngineStringFromManaged(name), type, assets);
    return ObjectsToManaged(assets);
}

ManagedObjectRef LoadAssetWithSubAssetsAsync_Internal(ManagedObjectRef self, ManagedStringRef name,
                                                      ManagedObjectRef type)
{
    AssetBundle* bundle = AssetBundleForAssetLoad(self);
    return bundle != nullptr ? NewAssetRequest(bundle, name, type, true) : nullptr;
}

void Unload(ManagedObjectRef self, bool unloadAllLoadedObjects)
{
    if (AssetBundle* bundle = NativeSelfOrRaise<AssetBundle>(self))
        UnloadAssetBundle(bundle, unloadAllLoadedObjects, true);
}

ManagedArrayRef GetAllAssetNames(ManagedObjectRef self)
{
    AssetBundle* bundle = NativeSelfOrRaise<AssetBundle>(self);
    if (bundle == nullptr)
        return nullptr;
    dynamic_array<EngineString> names(kMemTempAlloc);
    bundle->GetAllAssetNames(names);
    return StringsToManaged(names);
}

ManagedArrayRef GetAllScenePaths(ManagedObjectRef self)
{
    AssetBundle* bundle = NativeSelfOrRaise<AssetBundle>(self);
    if (bundle == nullptr)
        return nullptr;
    dynamic_array<EngineString> paths(kMemTempAlloc);
    bundle->GetAllScenePaths(paths);
    return StringsToManaged(paths);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.AssetBundleCreateRequest::get_assetBundle", InternalCallAddress(&CreateRequest_get_assetBundle)},
    {"OrvixEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
     InternalCallAddress(&CreateRequest_DisableCompatibilityChecks)},
    {"OrvixEngine.AssetBundleRequest::get_asset", InternalCallAddress(&Request_get_asset)},
    {"OrvixEngine.AssetBundleRequest::get_allAssets", InternalCallAddress(&Request_get_allAssets)},
    {"OrvixEngine.AssetBundle::UnloadAllAssetBundles", InternalCallAddress(&UnloadAllAssetBundles)},
    {"OrvixEngine.AssetBundle::GetAllLoadedAssetBundles_Internal",
     InternalCallAddress(&GetAllLoadedAssetBundles_Internal)},
    {"OrvixEngine.AssetBundle::LoadFromFileAsync", InternalCallAddress(&LoadFromFileAsync)},
    {"OrvixEngine.AssetBundle::LoadFromFile", InternalCallAddress(&LoadFromFile)},
    {"OrvixEngine.AssetBundle::LoadFromMemoryAsync", InternalCallAddress(&LoadFromMemoryAsync)},
    {"OrvixEngine.AssetBundle::LoadFromMemory", InternalCallAddress(&LoadFromMemory)},
    {"OrvixEngine.AssetBundle::LoadFromStreamAsyncInternal", InternalCallAddress(&LoadFromStreamAsyncInternal)},
    {"OrvixEngine.AssetBundle::LoadFromStreamInternal", InternalCallAddress(&LoadFromStreamInternal)},
    {"OrvixEngine.AssetBundle::get_mainAsset", InternalCallAddress(&get_mainAsset)},
    {"OrvixEngine.AssetBundle::get_isStreamedSceneAssetBundle", InternalCallAddress(&get_isStreamedSceneAssetBundle)},
    {"OrvixEngine.AssetBundle::Contains", InternalCallAddress(&Contains)},
    {"OrvixEngine.AssetBundle::Load", InternalCallAddress(&Load)},
    {"OrvixEngine.AssetBundle::LoadAsync", InternalCallAddress(&LoadAsync)},
    {"OrvixEngine.AssetBundle::LoadAll", InternalCallAddress(&LoadAll)},
    {"OrvixEngine.AssetBundle::LoadAsset_Internal", InternalCallAddress(&LoadAsset_Internal)},
    {"OrvixEngine.AssetBundle::LoadAssetAsync_Internal", InternalCallAddress(&LoadAssetAsync_Internal)},
    {"OrvixEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
     InternalCallAddress(&LoadAssetWithSubAssets_Internal)},
    {"OrvixEngine.AssetBundle::LoadAssetWithSubAssetsAsync_Internal",
     InternalCallAddress(&LoadAssetWithSubAssetsAsync_Internal)},
    {"OrvixEngine.AssetBundle::Unload", InternalCallAddress(&Unload)},
    {"OrvixEngine.AssetBundle::GetAllAssetNames", InternalCallAddress(&GetAllAssetNames)},
    {"OrvixEngine.AssetBundle::GetAllScenePaths", InternalCallAddress(&GetAllScenePaths)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace AssetBundleBindings

void RegisterAssetBundleBindings()
{
    for (size_t i = 0; i < AssetBundleBindings::kInternalCallCount; ++i)
        RegisterInternalCall(AssetBundleBindings::kInternalCalls[i].managedName,
                             AssetBundleBindings::kInternalCalls[i].function);
}
