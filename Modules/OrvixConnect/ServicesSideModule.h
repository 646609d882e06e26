#pragma once
// Start-up of the services side module: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterServicesSideModule();

// The module's own start-up, binding registration and shutdown.
void RegisterServicesSideModuleBindings();
void InitializeServicesSideModule();
void ShutdownServicesSideModule();
