#pragma once
// Start-up of 3D physics: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kPhysicsModuleName[] = "Physics";

// Called once by RegisterAllModules.
void RegisterPhysicsModule();

// The module's own start-up, binding registration and shutdown.
void RegisterPhysicsModuleBindings();
void InitializePhysicsModule();
void ShutdownPhysicsModule();
