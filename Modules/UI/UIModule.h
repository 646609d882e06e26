#pragma once
// Start-up of the canvas UI: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kUIModuleName[] = "UI";

// Called once by RegisterAllModules.
void RegisterUIModule();

// The module's own start-up, binding registration and shutdown.
void RegisterUIModuleBindings();
void InitializeUIModule();
void ShutdownUIModule();
