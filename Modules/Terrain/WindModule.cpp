#include "Modules/Terrain/WindModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterWindModule()
{
    // The module's classes take kWindModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterWindModuleBindings);
    callbacks.initialize.Register(&InitializeWindModule);
    callbacks.shutdown.Register(&ShutdownWindModule);
}

void RegisterWindModuleBindings() {}

void InitializeWindModule() {}

void ShutdownWindModule() {}
