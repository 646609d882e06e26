#pragma once
// Native side of OrvixEngine.AssetBundleManifest: the native manifest comes
// from the managed wrapper (a null or dead one raises NullReferenceException),
// names arrive as managed strings and lists leave as managed string arrays in
// the manifest's sorted order.
#include <cstddef>

#include "Runtime/Core/Hash128.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace AssetBundleManifestBindings
{
ManagedArrayRef GetAllAssetBundles(ManagedObjectRef self);
ManagedArrayRef GetAllAssetBundlesWithVariant(ManagedObjectRef self);
void INTERNAL_CALL_GetAssetBundleHash(ManagedObjectRef self, ManagedStringRef name, Hash128* out);
ManagedArrayRef GetDirectDependencies(ManagedObjectRef self, ManagedStringRef name);
ManagedArrayRef GetAllDependencies(ManagedObjectRef self, ManagedStringRef name);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace AssetBundleManifestBindings

void RegisterAssetBundleManifestBindings();
