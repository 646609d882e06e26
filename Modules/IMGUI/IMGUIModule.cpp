#include "Modules/IMGUI/IMGUIModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterIMGUIModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterIMGUIModuleBindings);
    callbacks.initialize.Register(&InitializeIMGUIModule);
    callbacks.shutdown.Register(&ShutdownIMGUIModule);
}

void RegisterIMGUIModuleBindings() {}

void InitializeIMGUIModule() {}

void ShutdownIMGUIModule() {}
