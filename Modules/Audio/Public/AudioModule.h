#pragma once
// Start-up of audio: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kAudioModuleName[] = "Audio";

// Called once by RegisterAllModules.
void RegisterAudioModule();

// The module's own start-up, binding registration and shutdown.
void RegisterAudioModuleBindings();
void InitializeAudioModule();
void ShutdownAudioModule();
