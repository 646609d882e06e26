#include "Modules/OrvixConnect/AssetBundlePatchingModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterAssetBundlePatchingModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterAssetBundlePatchingModuleBindings);
    callbacks.initialize.Register(&InitializeAssetBundlePatchingModule);
    callbacks.shutdown.Register(&ShutdownAssetBundlePatchingModule);
}

void RegisterAssetBundlePatchingModuleBindings() {}

void InitializeAssetBundlePatchingModule() {}

void ShutdownAssetBundlePatchingModule() {}
