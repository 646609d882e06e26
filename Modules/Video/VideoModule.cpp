#include "Modules/Video/VideoModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterVideoModule()
{
    // The module's classes take kVideoModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterVideoModuleBindings);
    callbacks.initialize.Register(&InitializeVideoModule);
    callbacks.shutdown.Register(&ShutdownVideoModule);
}

void RegisterVideoModuleBindings() {}

void InitializeVideoModule() {}

void ShutdownVideoModule() {}
