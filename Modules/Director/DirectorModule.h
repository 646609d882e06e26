#pragma once
// Start-up of the director: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kDirectorModuleName[] = "Director";

// Called once by RegisterAllModules.
void RegisterDirectorModule();

// The module's own start-up, binding registration and shutdown.
void RegisterDirectorModuleBindings();
void InitializeDirectorModule();
void ShutdownDirectorModule();
