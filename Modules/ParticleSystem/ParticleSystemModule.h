#pragma once
// Start-up of the particle system: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kParticleSystemModuleName[] = "ParticleSystem";

// Called once by RegisterAllModules.
void RegisterParticleSystemModule();

// The module's own start-up, binding registration and shutdown.
void RegisterParticleSystemModuleBindings();
void InitializeParticleSystemModule();
void ShutdownParticleSystemModule();
