#pragma once
// Start-up of web-request texture downloads: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterWebRequestTextureModule();

// The module's own start-up, binding registration and shutdown.
void RegisterWebRequestTextureModuleBindings();
void InitializeWebRequestTextureModule();
void ShutdownWebRequestTextureModule();
