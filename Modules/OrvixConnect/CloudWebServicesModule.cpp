#include "Modules/OrvixConnect/CloudWebServicesModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterCloudWebServicesModule()
{
    // The module's classes take kCloudWebServicesModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterCloudWebServicesModuleBindings);
    callbacks.initialize.Register(&InitializeCloudWebServicesModule);
    callbacks.shutdown.Register(&ShutdownCloudWebServicesModule);
}

void RegisterCloudWebServicesModuleBindings() {}

void InitializeCloudWebServicesModule() {}

void ShutdownCloudWebServicesModule() {}
