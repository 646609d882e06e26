#include "Modules/ClusterInput/ClusterInputModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterClusterInputModule()
{
    // The module's classes take kClusterInputModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterClusterInputModuleBindings);
    callbacks.initialize.Register(&InitializeClusterInputModule);
    callbacks.shutdown.Register(&ShutdownClusterInputModule);
}

void RegisterClusterInputModuleBindings() {}

void InitializeClusterInputModule() {}

void ShutdownClusterInputModule() {}
