#pragma once
// Start-up of terrain: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kTerrainModuleName[] = "Terrain";

// Called once by RegisterAllModules.
void RegisterTerrainModule();

// The module's own start-up, binding registration and shutdown.
void RegisterTerrainModuleBindings();
void InitializeTerrainModule();
void ShutdownTerrainModule();
