#pragma once
// Start-up of cluster input: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kClusterInputModuleName[] = "ClusterInput";

// Called once by RegisterAllModules.
void RegisterClusterInputModule();

// The module's own start-up, binding registration and shutdown.
void RegisterClusterInputModuleBindings();
void InitializeClusterInputModule();
void ShutdownClusterInputModule();
