#include "Modules/ClusterRenderer/ClusterRenderingModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterClusterRenderingModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterClusterRenderingModuleBindings);
    callbacks.initialize.Register(&InitializeClusterRenderingModule);
    callbacks.shutdown.Register(&ShutdownClusterRenderingModule);
}

void RegisterClusterRenderingModuleBindings() {}

void InitializeClusterRenderingModule() {}

void ShutdownClusterRenderingModule() {}
