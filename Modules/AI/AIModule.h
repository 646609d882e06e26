#pragma once
// Start-up of navigation: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kAIModuleName[] = "AI";

// Called once by RegisterAllModules.
void RegisterAIModule();

// The module's own start-up, binding registration and shutdown.
void RegisterAIModuleBindings();
void InitializeAIModule();
void ShutdownAIModule();
