#include "Platform/Linux/NativeInputModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterNativeInputModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterNativeInputModuleBindings);
    callbacks.initialize.Register(&InitializeNativeInputModule);
    callbacks.shutdown.Register(&ShutdownNativeInputModule);
}

void RegisterNativeInputModuleBindings() {}

void InitializeNativeInputModule() {}

void ShutdownNativeInputModule() {}
