#include "Modules/OrvixConnect/ServicesSideModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterServicesSideModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterServicesSideModuleBindings);
    callbacks.initialize.Register(&InitializeServicesSideModule);
    callbacks.shutdown.Register(&ShutdownServicesSideModule);
}

void RegisterServicesSideModuleBindings() {}

void InitializeServicesSideModule() {}

void ShutdownServicesSideModule() {}
