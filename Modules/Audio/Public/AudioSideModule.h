#pragma once
// Start-up of the audio side module: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterAudioSideModule();

// The module's own start-up, binding registration and shutdown.
void RegisterAudioSideModuleBindings();
void InitializeAudioSideModule();
void ShutdownAudioSideModule();
