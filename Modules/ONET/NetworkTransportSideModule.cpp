#include "Modules/ONET/NetworkTransportSideModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterNetworkTransportSideModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterNetworkTransportSideModuleBindings);
    callbacks.initialize.Register(&InitializeNetworkTransportSideModule);
    callbacks.shutdown.Register(&ShutdownNetworkTransportSideModule);
}

void RegisterNetworkTransportSideModuleBindings() {}

void InitializeNetworkTransportSideModule() {}

void ShutdownNetworkTransportSideModule() {}
