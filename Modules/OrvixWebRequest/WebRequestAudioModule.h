#pragma once
// Start-up of web-request audio downloads: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterWebRequestAudioModule();

// The module's own start-up, binding registration and shutdown.
void RegisterWebRequestAudioModuleBindings();
void InitializeWebRequestAudioModule();
void ShutdownWebRequestAudioModule();
