#include "Modules/TextRendering/TextRenderingModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterTextRenderingModule()
{
    // The module's classes take kTextRenderingModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterTextRenderingModuleBindings);
    callbacks.initialize.Register(&InitializeTextRenderingModule);
    callbacks.shutdown.Register(&ShutdownTextRenderingModule);
}

void RegisterTextRenderingModuleBindings() {}

void InitializeTextRenderingModule() {}

void ShutdownTextRenderingModule() {}
