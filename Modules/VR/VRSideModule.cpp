#include "Modules/VR/VRSideModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterVRSideModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterVRSideModuleBindings);
    callbacks.initialize.Register(&InitializeVRSideModule);
    callbacks.shutdown.Register(&ShutdownVRSideModule);
}

void RegisterVRSideModuleBindings() {}

void InitializeVRSideModule() {}

void ShutdownVRSideModule() {}
