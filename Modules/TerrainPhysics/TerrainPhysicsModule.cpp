#include "Modules/TerrainPhysics/TerrainPhysicsModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterTerrainPhysicsModule()
{
    // The module's classes take kTerrainPhysicsModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterTerrainPhysicsModuleBindings);
    callbacks.initialize.Register(&InitializeTerrainPhysicsModule);
    callbacks.shutdown.Register(&ShutdownTerrainPhysicsModule);
}

void RegisterTerrainPhysicsModuleBindings() {}

void InitializeTerrainPhysicsModule() {}

void ShutdownTerrainPhysicsModule() {}
