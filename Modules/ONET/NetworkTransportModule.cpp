#include "Modules/ONET/NetworkTransportModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterNetworkTransportModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterNetworkTransportModuleBindings);
    callbacks.initialize.Register(&InitializeNetworkTransportModule);
    callbacks.shutdown.Register(&ShutdownNetworkTransportModule);
}

void RegisterNetworkTransportModuleBindings() {}

void InitializeNetworkTransportModule() {}

void ShutdownNetworkTransportModule() {}
