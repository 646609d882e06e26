#include "Modules/OrvixWebRequest/WebRequestTextureModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterWebRequestTextureModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterWebRequestTextureModuleBindings);
    callbacks.initialize.Register(&InitializeWebRequestTextureModule);
    callbacks.shutdown.Register(&ShutdownWebRequestTextureModule);
}

void RegisterWebRequestTextureModuleBindings() {}

void InitializeWebRequestTextureModule() {}

void ShutdownWebRequestTextureModule() {}
