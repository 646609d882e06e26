#include "Runtime/Rendering/UmbraModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterUmbraModule()
{
    // The module's classes take kUmbraModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterUmbraModuleBindings);
    callbacks.initialize.Register(&InitializeUmbraModule);
    callbacks.shutdown.Register(&ShutdownUmbraModule);
}

void RegisterUmbraModuleBindings() {}

void InitializeUmbraModule() {}

void ShutdownUmbraModule() {}
