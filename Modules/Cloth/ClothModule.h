#pragma once
// Start-up of cloth: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kClothModuleName[] = "Cloth";

// Called once by RegisterAllModules.
void RegisterClothModule();

// The module's own start-up, binding registration and shutdown.
void RegisterClothModuleBindings();
void InitializeClothModule();
void ShutdownClothModule();
