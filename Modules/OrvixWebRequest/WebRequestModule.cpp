#include "Modules/OrvixWebRequest/WebRequestModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterWebRequestModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterWebRequestModuleBindings);
    callbacks.initialize.Register(&InitializeWebRequestModule);
    callbacks.shutdown.Register(&ShutdownWebRequestModule);
}

void RegisterWebRequestModuleBindings() {}

void InitializeWebRequestModule() {}

void ShutdownWebRequestModule() {}
