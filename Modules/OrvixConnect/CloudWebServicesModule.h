#pragma once
// Start-up of the cloud web services: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kCloudWebServicesModuleName[] = "CloudWebServices";

// Called once by RegisterAllModules.
void RegisterCloudWebServicesModule();

// The module's own start-up, binding registration and shutdown.
void RegisterCloudWebServicesModuleBindings();
void InitializeCloudWebServicesModule();
void ShutdownCloudWebServicesModule();
