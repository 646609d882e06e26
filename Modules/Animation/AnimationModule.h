#pragma once
// Start-up of animation: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kAnimationModuleName[] = "Animation";

// Called once by RegisterAllModules.
void RegisterAnimationModule();

// The module's own start-up, binding registration and shutdown.
void RegisterAnimationModuleBindings();
void InitializeAnimationModule();
void ShutdownAnimationModule();
