#pragma once
// Start-up of VR: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterVRModule();

// The module's own start-up, binding registration and shutdown.
void RegisterVRModuleBindings();
void InitializeVRModule();
void ShutdownVRModule();
