#include "Modules/AssetBundle/AssetBundleManifestBindings.h"

#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Runtime/Core/EngineStringVector.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
ManagedArrayRef ToManagedStrings(const EngineStringVector& names)
{
    const int count = static_cast<int>(names.size());
    ManagedArrayRef array = NewManagedArray(GetManagedStringClass(), static_cast<int>(sizeof(void*)), count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        SetManagedArrayObject(array, i, reinterpret_cast<ManagedObjectRef>(NewManagedStringFrom(names[size_t(i)])));
    return array;
}
} // namespace

namespace AssetBundleManifestBindings
{
ManagedArrayRef GetAllAssetBundles(ManagedObjectRef self)
{
    AssetBundleManifest* manifest = NativeSelfOrRaise<AssetBundleManifest>(self);
    if (manifest == nullptr)
        return nullptr;
    EngineStringVector names;
    manifest->GetAllAssetBundles(names);
    return ToManagedStrings(names);
}

ManagedArrayRef GetAllAssetBundlesWithVariant(ManagedObjectRef self)
{
    AssetBundleManifest* manifest = NativeSelfOrRaise<AssetBundleManifest>(self);
    if (manifest == nullptr)
        return nullptr;
    EngineStringVector names;
    manifest->GetAllAssetBundlesWithVariant(names);
    return ToManagedStrings(names);
}

void INTERNAL_CALL_GetAssetBundleHash(ManagedObjectRef self, ManagedStringRef name, Hash128* out)
{
    AssetBundleManifest* manifest = NativeSelfOrRaise<AssetBundleManifest>(self);
    if (manifest == nullptr || out == nullptr)
        return;
    *out = manifest->GetAssetBundleHash(EngineStringFromManaged(name));
}

ManagedArrayRef GetDirectDependencies(ManagedObjectRef self, ManagedStringRef name)
{
    AssetBundleManifest* manifest = NativeSelfOrRaise<AssetBundleManifest>(self);
    if (manifest == nullptr)
        return nullptr;
    EngineStringVector names;
    manifest->GetDirectDependencies(EngineStringFromManaged(name), names);
    return ToManagedStrings(names);
}

ManagedArrayRef GetAllDependencies(ManagedObjectRef self, ManagedStringRef name)
{
    AssetBundleManifest* manifest = NativeSelfOrRaise<AssetBundleManifest>(self);
    if (manifest == nullptr)
        return nullptr;
    EngineStringVector names;
    manifest->GetAllDependencies(EngineStringFromManaged(name), names);
    return ToManagedStrings(names);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.AssetBundleManifest::GetAllAssetBundles", InternalCallAddress(&GetAllAssetBundles)},
    {"OrvixEngine.AssetBundleManifest::GetAllAssetBundlesWithVariant",
     InternalCallAddress(&GetAllAssetBundlesWithVariant)},
    {"OrvixEngine.AssetBundleManifest::INTERNAL_CALL_GetAssetBundleHash",
     InternalCallAddress(&INTERNAL_CALL_GetAssetBundleHash)},
    {"OrvixEngine.AssetBundleManifest::GetDirectDependencies", InternalCallAddress(&GetDirectDependencies)},
    {"OrvixEngine.AssetBundleManifest::GetAllDependencies", InternalCallAddress(&GetAllDependencies)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace AssetBundleManifestBindings

void RegisterAssetBundleManifestBindings()
{
    for (size_t i = 0; i < AssetBundleManifestBindings::kInternalCallCount; ++i)
        RegisterInternalCall(AssetBundleManifestBindings::kInternalCalls[i].managedName,
                             AssetBundleManifestBindings::kInternalCalls[i].function);
}
