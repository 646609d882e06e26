#pragma once
// Start-up of cluster rendering: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterClusterRenderingModule();

// The module's own start-up, binding registration and shutdown.
void RegisterClusterRenderingModuleBindings();
void InitializeClusterRenderingModule();
void ShutdownClusterRenderingModule();
