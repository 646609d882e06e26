#include "Modules/VR/VRModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterVRModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterVRModuleBindings);
    callbacks.initialize.Register(&InitializeVRModule);
    callbacks.shutdown.Register(&ShutdownVRModule);
}

void RegisterVRModuleBindings() {}

void InitializeVRModule() {}

void ShutdownVRModule() {}
