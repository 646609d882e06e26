#include "Modules/Director/DirectorModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterDirectorModule()
{
    // The module's classes take kDirectorModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterDirectorModuleBindings);
    callbacks.initialize.Register(&InitializeDirectorModule);
    callbacks.shutdown.Register(&ShutdownDirectorModule);
}

void RegisterDirectorModuleBindings() {}

void InitializeDirectorModule() {}

void ShutdownDirectorModule() {}
