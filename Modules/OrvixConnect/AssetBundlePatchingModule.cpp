#include "Modules/OrvixConnect/AssetBundlePatchingModule.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundlePatching.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

void RegisterAssetBundlePatchingModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterAssetBundlePatchingModuleBindings);
    callbacks.initialize.Register(&InitializeAssetBundlePatchingModule);
    callbacks.shutdown.Register(&ShutdownAssetBundlePatchingModule);
}

namespace AssetBundlePatchingBindings
{
void PatchAssetBundles(ManagedArrayRef bundles, ManagedArrayRef paths)
{
    // A null array counts as empty; a dead bundle wrapper gives null, which
    // the patch skips.
    dynamic_array<AssetBundle*> nativeBundles(kMemTempAlloc);
    const int bundleCount = GetManagedArrayLength(bundles);
    for (int i = 0; i < bundleCount; ++i)
        nativeBundles.push_back(NativeObjectOf<AssetBundle>(
            *static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(bundles, i, sizeof(void*)))));
    dynamic_array<EngineString> nativePaths(kMemTempAlloc);
    const int pathCount = GetManagedArrayLength(paths);
    for (int i = 0; i < pathCount; ++i)
        nativePaths.push_back(EngineStringFromManaged(
            *static_cast<ManagedStringRef*>(ManagedArrayElementAddress(paths, i, sizeof(void*)))));
    ::PatchAssetBundles(nativeBundles, nativePaths);
}
} // namespace AssetBundlePatchingBindings

void RegisterAssetBundlePatchingModuleBindings()
{
    RegisterInternalCall("OrvixEngine.AssetBundleUtility::PatchAssetBundles",
                         InternalCallAddress(&AssetBundlePatchingBindings::PatchAssetBundles));
}

void InitializeAssetBundlePatchingModule() {}

void ShutdownAssetBundlePatchingModule() {}
