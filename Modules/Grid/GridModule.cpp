#include "Modules/Grid/GridModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterGridModule()
{
    // The module's classes take kGridModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterGridModuleBindings);
    callbacks.initialize.Register(&InitializeGridModule);
    callbacks.shutdown.Register(&ShutdownGridModule);
}

void RegisterGridModuleBindings() {}

void InitializeGridModule() {}

void ShutdownGridModule() {}
