#pragma once
// Start-up of the network transport: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterNetworkTransportModule();

// The module's own start-up, binding registration and shutdown.
void RegisterNetworkTransportModuleBindings();
void InitializeNetworkTransportModule();
void ShutdownNetworkTransportModule();
