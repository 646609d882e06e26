#include "Modules/Director/DirectorSideModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterDirectorSideModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterDirectorSideModuleBindings);
    callbacks.initialize.Register(&InitializeDirectorSideModule);
    callbacks.shutdown.Register(&ShutdownDirectorSideModule);
}

void RegisterDirectorSideModuleBindings() {}

void InitializeDirectorSideModule() {}

void ShutdownDirectorSideModule() {}
