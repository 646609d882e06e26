#include "Modules/SpriteMask/SpriteMaskModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterSpriteMaskModule()
{
    // The module's classes take kSpriteMaskModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterSpriteMaskModuleBindings);
    callbacks.initialize.Register(&InitializeSpriteMaskModule);
    callbacks.shutdown.Register(&ShutdownSpriteMaskModule);
}

void RegisterSpriteMaskModuleBindings() {}

void InitializeSpriteMaskModule() {}

void ShutdownSpriteMaskModule() {}
