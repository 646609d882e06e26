#pragma once
// Start-up of the second network-transport module: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterNetworkTransportSideModule();

// The module's own start-up, binding registration and shutdown.
void RegisterNetworkTransportSideModuleBindings();
void InitializeNetworkTransportSideModule();
void ShutdownNetworkTransportSideModule();
