#include "Modules/Animation/AnimationModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterAnimationModule()
{
    // The module's classes take kAnimationModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterAnimationModuleBindings);
    callbacks.initialize.Register(&InitializeAnimationModule);
    callbacks.shutdown.Register(&ShutdownAnimationModule);
}

void RegisterAnimationModuleBindings() {}

void InitializeAnimationModule() {}

void ShutdownAnimationModule() {}
