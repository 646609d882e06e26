#include "Modules/AI/AIModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterAIModule()
{
    // The module's classes take kAIModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterAIModuleBindings);
    callbacks.initialize.Register(&InitializeAIModule);
    callbacks.shutdown.Register(&ShutdownAIModule);
}

void RegisterAIModuleBindings() {}

void InitializeAIModule() {}

void ShutdownAIModule() {}
