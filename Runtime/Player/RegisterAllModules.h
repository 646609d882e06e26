#pragma once
// Calls every module's registration function in the engine's fixed order.
// The player installs it for RunModuleRegistrations during static
// initialisation, so the core library never names a module.

void RegisterAllModules();

// The one module of the list whose three functions do nothing.
void RegisterEmptyModule();
void RegisterEmptyModuleBindings();
void InitializeEmptyModule();
void ShutdownEmptyModule();
