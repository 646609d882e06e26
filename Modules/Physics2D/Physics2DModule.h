#pragma once
// Start-up of 2D physics: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kPhysics2DModuleName[] = "Physics2D";

// Called once by RegisterAllModules.
void RegisterPhysics2DModule();

// The module's own start-up, binding registration and shutdown.
void RegisterPhysics2DModuleBindings();
void InitializePhysics2DModule();
void ShutdownPhysics2DModule();
