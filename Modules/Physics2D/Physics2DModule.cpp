#include "Modules/Physics2D/Physics2DModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterPhysics2DModule()
{
    // The module's classes take kPhysics2DModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterPhysics2DModuleBindings);
    callbacks.initialize.Register(&InitializePhysics2DModule);
    callbacks.shutdown.Register(&ShutdownPhysics2DModule);
}

void RegisterPhysics2DModuleBindings() {}

void InitializePhysics2DModule() {}

void ShutdownPhysics2DModule() {}
