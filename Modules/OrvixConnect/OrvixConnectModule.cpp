#include "Modules/OrvixConnect/OrvixConnectModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterOrvixConnectModule()
{
    // The module's classes take kOrvixConnectModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterOrvixConnectModuleBindings);
    callbacks.initialize.Register(&InitializeOrvixConnectModule);
    callbacks.shutdown.Register(&ShutdownOrvixConnectModule);
}

void RegisterOrvixConnectModuleBindings() {}

void InitializeOrvixConnectModule() {}

void ShutdownOrvixConnectModule() {}
