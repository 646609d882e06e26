#pragma once
// Start-up of the director side module: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterDirectorSideModule();

// The module's own start-up, binding registration and shutdown.
void RegisterDirectorSideModuleBindings();
void InitializeDirectorSideModule();
void ShutdownDirectorSideModule();
