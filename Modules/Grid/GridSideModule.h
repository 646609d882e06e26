#pragma once
// Start-up of the grid side module: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterGridSideModule();

// The module's own start-up, binding registration and shutdown.
void RegisterGridSideModuleBindings();
void InitializeGridSideModule();
void ShutdownGridSideModule();
