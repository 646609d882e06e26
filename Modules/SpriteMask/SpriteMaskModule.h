#pragma once
// Start-up of sprite masks: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kSpriteMaskModuleName[] = "SpriteMask";

// Called once by RegisterAllModules.
void RegisterSpriteMaskModule();

// The module's own start-up, binding registration and shutdown.
void RegisterSpriteMaskModuleBindings();
void InitializeSpriteMaskModule();
void ShutdownSpriteMaskModule();
