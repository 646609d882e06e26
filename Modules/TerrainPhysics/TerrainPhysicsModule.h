#pragma once
// Start-up of terrain colliders: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kTerrainPhysicsModuleName[] = "TerrainPhysics";

// Called once by RegisterAllModules.
void RegisterTerrainPhysicsModule();

// The module's own start-up, binding registration and shutdown.
void RegisterTerrainPhysicsModuleBindings();
void InitializeTerrainPhysicsModule();
void ShutdownTerrainPhysicsModule();
