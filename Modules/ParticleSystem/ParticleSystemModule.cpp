#include "Modules/ParticleSystem/ParticleSystemModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterParticleSystemModule()
{
    // The module's classes take kParticleSystemModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterParticleSystemModuleBindings);
    callbacks.initialize.Register(&InitializeParticleSystemModule);
    callbacks.shutdown.Register(&ShutdownParticleSystemModule);
}

void RegisterParticleSystemModuleBindings() {}

void InitializeParticleSystemModule() {}

void ShutdownParticleSystemModule() {}
