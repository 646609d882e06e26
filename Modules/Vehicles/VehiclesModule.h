#pragma once
// Start-up of vehicles: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kVehiclesModuleName[] = "Vehicles";

// Called once by RegisterAllModules.
void RegisterVehiclesModule();

// The module's own start-up, binding registration and shutdown.
void RegisterVehiclesModuleBindings();
void InitializeVehiclesModule();
void ShutdownVehiclesModule();
