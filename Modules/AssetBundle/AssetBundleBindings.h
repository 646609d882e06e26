#pragma once
// Native side of OrvixEngine.AssetBundle, AssetBundleCreateRequest and
// AssetBundleRequest. A bundle comes from its managed wrapper (a null or dead
// one raises NullReferenceException); a request's wrapper points at its
// operation (none raises NullReferenceException "GetRef"). Synchronous loads
// run on the calling thread; asynchronous bundle loads run on the background
// job queue, asset loads on the loading thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace AssetBundleBindings
{
inline constexpr const char* kStreamedSceneMessage = "This method cannot be used on a streamed scene AssetBundle.";

ManagedObjectRef CreateRequest_get_assetBundle(ManagedObjectRef self);
void CreateRequest_DisableCompatibilityChecks(ManagedObjectRef self);
ManagedObjectRef Request_get_asset(ManagedObjectRef self);
ManagedArrayRef Request_get_allAssets(ManagedObjectRef self);

void UnloadAllAssetBundles(bool unloadAllObjects);
ManagedArrayRef GetAllLoadedAssetBundles_Internal();
ManagedObjectRef LoadFromFileAsync(ManagedStringRef path, uint32_t crc, uint64_t offset);
ManagedObjectRef LoadFromFile(ManagedStringRef path, uint32_t crc, uint64_t offset);
ManagedObjectRef LoadFromMemoryAsync(ManagedArrayRef data, uint32_t crc);
ManagedObjectRef LoadFromMemory(ManagedArrayRef data, uint32_t crc);
ManagedObjectRef LoadFromStreamAsyncInternal(ManagedObjectRef stream, uint32_t crc, uint32_t readBufferSize);
ManagedObjectRef LoadFromStreamInternal(ManagedObjectRef stream, uint32_t crc, uint32_t readBufferSize);
ManagedObjectRef get_mainAsset(ManagedObjectRef self);
bool get_isStreamedSceneAssetBundle(ManagedObjectRef self);
bool Contains(ManagedObjectRef self, ManagedStringRef name);
ManagedObjectRef Load(ManagedObjectRef self, ManagedStringRef name, ManagedObjectRef type);
ManagedObjectRef LoadAsync(ManagedObjectRef self, ManagedStringRef name, ManagedObjectRef type);
ManagedArrayRef LoadAll(ManagedObjectRef self, ManagedObjectRef type);
ManagedObjectRef LoadAsset_Internal(ManagedObjectRef self, ManagedStringRef name, ManagedObjectRef type);
ManagedObjectRef LoadAssetAsync_Internal(ManagedObjectRef self, ManagedStringRef name, ManagedObjectRef type);
ManagedArrayRef LoadAssetWithSubAssets_Internal(ManagedObjectRef self, ManagedStringRef name, ManagedObjectRef type);
ManagedObjectRef LoadAssetWithSubAssetsAsync_Internal(ManagedObjectRef self, ManagedStringRef name,
                                                      ManagedObjectRef type);
void Unload(ManagedObjectRef self, bool unloadAllLoadedObjects);
ManagedArrayRef GetAllAssetNames(ManagedObjectRef self);
ManagedArrayRef GetAllScenePaths(ManagedObjectRef self);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace AssetBundleBindings

// The three classes' calls, in table order.
void RegisterAssetBundleBindings();
