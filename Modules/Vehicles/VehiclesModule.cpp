#include "Modules/Vehicles/VehiclesModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterVehiclesModule()
{
    // The module's classes take kVehiclesModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterVehiclesModuleBindings);
    callbacks.initialize.Register(&InitializeVehiclesModule);
    callbacks.shutdown.Register(&ShutdownVehiclesModule);
}

void RegisterVehiclesModuleBindings() {}

void InitializeVehiclesModule() {}

void ShutdownVehiclesModule() {}
