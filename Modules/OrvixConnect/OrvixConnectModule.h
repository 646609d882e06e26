#pragma once
// Start-up of the connect services: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kOrvixConnectModuleName[] = "OrvixConnect";

// Called once by RegisterAllModules.
void RegisterOrvixConnectModule();

// The module's own start-up, binding registration and shutdown.
void RegisterOrvixConnectModuleBindings();
void InitializeOrvixConnectModule();
void ShutdownOrvixConnectModule();
