#include "Modules/Physics/PhysicsModule.h"

#include "Modules/Physics/PhysicsInterface.h"
#include "Runtime/Core/ModuleCallbacks.h"

void RegisterPhysicsModule()
{
    // The module's classes take kPhysicsModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterPhysicsModuleBindings);
    callbacks.initialize.Register(&InitializePhysicsModule);
    callbacks.shutdown.Register(&ShutdownPhysicsModule);
}

void RegisterPhysicsModuleBindings() {}

void InitializePhysicsModule()
{
    CreatePhysicsInterface();
}

void ShutdownPhysicsModule()
{
    DestroyPhysicsInterface();
}
