#pragma once
// Start-up of text rendering: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kTextRenderingModuleName[] = "TextRendering";

// Called once by RegisterAllModules.
void RegisterTextRenderingModule();

// The module's own start-up, binding registration and shutdown.
void RegisterTextRenderingModuleBindings();
void InitializeTextRenderingModule();
void ShutdownTextRenderingModule();
