#include "Modules/ImageConversion/ImageConversionModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterImageConversionModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterImageConversionModuleBindings);
    callbacks.initialize.Register(&InitializeImageConversionModule);
    callbacks.shutdown.Register(&ShutdownImageConversionModule);
}

void RegisterImageConversionModuleBindings() {}

void InitializeImageConversionModule() {}

void ShutdownImageConversionModule() {}
