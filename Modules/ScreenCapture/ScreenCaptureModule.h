#pragma once
// Start-up of screen capture: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterScreenCaptureModule();

// The module's own start-up, binding registration and shutdown.
void RegisterScreenCaptureModuleBindings();
void InitializeScreenCaptureModule();
void ShutdownScreenCaptureModule();
