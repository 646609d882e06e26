#include "Modules/Cloth/ClothModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterClothModule()
{
    // The module's classes take kClothModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterClothModuleBindings);
    callbacks.initialize.Register(&InitializeClothModule);
    callbacks.shutdown.Register(&ShutdownClothModule);
}

void RegisterClothModuleBindings() {}

void InitializeClothModule() {}

void ShutdownClothModule() {}
