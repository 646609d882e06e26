#pragma once
// Native side of OrvixEngine.Resources: loading by path and by folder,
// asynchronous loads, built-in resources and unloading.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

class BuiltinResourceManager;

namespace ResourcesBindings
{
ScriptingArray* FindObjectsOfTypeAll(ManagedObjectRef type);
ManagedObjectRef Load(ManagedStringRef path, ManagedObjectRef type);
ManagedObjectRef LoadAsyncInternal(ManagedStringRef path);
ManagedArrayRef LoadAll(ManagedStringRef path, ManagedObjectRef type);
ManagedObjectRef GetBuiltinResource(ManagedObjectRef type, ManagedStringRef path);
// The same with the table given rather than fetched.
ManagedObjectRef GetBuiltinResourceFrom(BuiltinResourceManager& manager, ManagedObjectRef type, ManagedStringRef path);
void UnloadAsset(ManagedObjectRef object);
ManagedObjectRef UnloadUnusedAssets();

// How the loading queue's operations are made, queued and given their
// managed objects ("ResourceRequest", "AsyncOperation"): the registrar below
// installs the loading queue's; until then both calls give null.
struct LoadingQueueCalls
{
    // The objects to load, dependencies included, in load order.
    ManagedObjectRef (*queueResourceLoad)(const InstanceID* ids, size_t count);
    ManagedObjectRef (*queueUnloadUnusedAssets)(bool includeManaged);
};
void SetLoadingQueueCalls(const LoadingQueueCalls* calls);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace ResourcesBindings

// OrvixEngine.Resources, in table order.
void RegisterResourcesBindings();
