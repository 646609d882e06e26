#include "Modules/OrvixWebRequest/WebRequestWWWModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterWebRequestWWWModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterWebRequestWWWModuleBindings);
    callbacks.initialize.Register(&InitializeWebRequestWWWModule);
    callbacks.shutdown.Register(&ShutdownWebRequestWWWModule);
}

void RegisterWebRequestWWWModuleBindings() {}

void InitializeWebRequestWWWModule() {}

void ShutdownWebRequestWWWModule() {}
