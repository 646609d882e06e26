#pragma once
// Start-up of image conversion: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterImageConversionModule();

// The module's own start-up, binding registration and shutdown.
void RegisterImageConversionModuleBindings();
void InitializeImageConversionModule();
void ShutdownImageConversionModule();
