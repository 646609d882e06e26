#pragma once
// Start-up of web requests: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterWebRequestModule();

// The module's own start-up, binding registration and shutdown.
void RegisterWebRequestModuleBindings();
void InitializeWebRequestModule();
void ShutdownWebRequestModule();
