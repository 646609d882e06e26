#include "Modules/Grid/GridSideModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterGridSideModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterGridSideModuleBindings);
    callbacks.initialize.Register(&InitializeGridSideModule);
    callbacks.shutdown.Register(&ShutdownGridSideModule);
}

void RegisterGridSideModuleBindings() {}

void InitializeGridSideModule() {}

void ShutdownGridSideModule() {}
