#pragma once
// Start-up of tilemaps: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kTilemapModuleName[] = "Tilemap";

// Called once by RegisterAllModules.
void RegisterTilemapModule();

// The module's own start-up, binding registration and shutdown.
void RegisterTilemapModuleBindings();
void InitializeTilemapModule();
void ShutdownTilemapModule();
