#pragma once
// Start-up of wind zones: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kWindModuleName[] = "Wind";

// Called once by RegisterAllModules.
void RegisterWindModule();

// The module's own start-up, binding registration and shutdown.
void RegisterWindModuleBindings();
void InitializeWindModule();
void ShutdownWindModule();
