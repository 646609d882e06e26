#include "Modules/ParticlesLegacy/ParticlesLegacyModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterParticlesLegacyModule()
{
    // The module's classes take kParticlesLegacyModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterParticlesLegacyModuleBindings);
    callbacks.initialize.Register(&InitializeParticlesLegacyModule);
    callbacks.shutdown.Register(&ShutdownParticlesLegacyModule);
}

void RegisterParticlesLegacyModuleBindings() {}

void InitializeParticlesLegacyModule() {}

void ShutdownParticlesLegacyModule() {}
