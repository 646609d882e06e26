#pragma once
// Start-up of asset-bundle patching: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterAssetBundlePatchingModule();

// The module's own start-up, binding registration and shutdown.
void RegisterAssetBundlePatchingModuleBindings();
void InitializeAssetBundlePatchingModule();
void ShutdownAssetBundlePatchingModule();

#include "Runtime/Mono/ManagedArrays.h"

namespace AssetBundlePatchingBindings
{
// "OrvixEngine.AssetBundleUtility::PatchAssetBundles": bundles and patch
// file paths, index for index.
void PatchAssetBundles(ManagedArrayRef bundles, ManagedArrayRef paths);
} // namespace AssetBundlePatchingBindings
