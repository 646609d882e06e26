#include "Modules/Tilemap/TilemapModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterTilemapModule()
{
    // The module's classes take kTilemapModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterTilemapModuleBindings);
    callbacks.initialize.Register(&InitializeTilemapModule);
    callbacks.shutdown.Register(&ShutdownTilemapModule);
}

void RegisterTilemapModuleBindings() {}

void InitializeTilemapModule() {}

void ShutdownTilemapModule() {}
