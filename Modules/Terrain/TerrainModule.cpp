#include "Modules/Terrain/TerrainModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterTerrainModule()
{
    // The module's classes take kTerrainModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterTerrainModuleBindings);
    callbacks.initialize.Register(&InitializeTerrainModule);
    callbacks.shutdown.Register(&ShutdownTerrainModule);
}

void RegisterTerrainModuleBindings() {}

void InitializeTerrainModule() {}

void ShutdownTerrainModule() {}
