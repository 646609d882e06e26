#pragma once
// Start-up of grids: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kGridModuleName[] = "Grid";

// Called once by RegisterAllModules.
void RegisterGridModule();

// The module's own start-up, binding registration and shutdown.
void RegisterGridModuleBindings();
void InitializeGridModule();
void ShutdownGridModule();
