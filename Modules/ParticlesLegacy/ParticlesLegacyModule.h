#pragma once
// Start-up of the legacy particles: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kParticlesLegacyModuleName[] = "ParticlesLegacy";

// Called once by RegisterAllModules.
void RegisterParticlesLegacyModule();

// The module's own start-up, binding registration and shutdown.
void RegisterParticlesLegacyModuleBindings();
void InitializeParticlesLegacyModule();
void ShutdownParticlesLegacyModule();
