#pragma once
// Start-up of occlusion culling: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kUmbraModuleName[] = "Umbra";

// Called once by RegisterAllModules.
void RegisterUmbraModule();

// The module's own start-up, binding registration and shutdown.
void RegisterUmbraModuleBindings();
void InitializeUmbraModule();
void ShutdownUmbraModule();
