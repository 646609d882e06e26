#pragma once
// Start-up of the web-request wrapper of the legacy download class: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterWebRequestWWWModule();

// The module's own start-up, binding registration and shutdown.
void RegisterWebRequestWWWModuleBindings();
void InitializeWebRequestWWWModule();
void ShutdownWebRequestWWWModule();
