#pragma once
// Start-up of the immediate-mode GUI: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterIMGUIModule();

// The module's own start-up, binding registration and shutdown.
void RegisterIMGUIModuleBindings();
void InitializeIMGUIModule();
void ShutdownIMGUIModule();
