#pragma once
// Start-up of the second VR-side module: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterVRSideModule();

// The module's own start-up, binding registration and shutdown.
void RegisterVRSideModuleBindings();
void InitializeVRSideModule();
void ShutdownVRSideModule();
