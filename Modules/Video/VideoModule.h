#pragma once
// Start-up of video playback: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kVideoModuleName[] = "Video";

// Called once by RegisterAllModules.
void RegisterVideoModule();

// The module's own start-up, binding registration and shutdown.
void RegisterVideoModuleBindings();
void InitializeVideoModule();
void ShutdownVideoModule();
