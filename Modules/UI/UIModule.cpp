#include "Modules/UI/UIModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterUIModule()
{
    // The module's classes take kUIModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterUIModuleBindings);
    callbacks.initialize.Register(&InitializeUIModule);
    callbacks.shutdown.Register(&ShutdownUIModule);
}

void RegisterUIModuleBindings() {}

void InitializeUIModule() {}

void ShutdownUIModule() {}
