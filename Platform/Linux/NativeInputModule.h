#pragma once
// Start-up of native input: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterNativeInputModule();

// The module's own start-up, binding registration and shutdown.
void RegisterNativeInputModuleBindings();
void InitializeNativeInputModule();
void ShutdownNativeInputModule();
