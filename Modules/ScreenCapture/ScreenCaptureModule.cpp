#include "Modules/ScreenCapture/ScreenCaptureModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterScreenCaptureModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterScreenCaptureModuleBindings);
    callbacks.initialize.Register(&InitializeScreenCaptureModule);
    callbacks.shutdown.Register(&ShutdownScreenCaptureModule);
}

void RegisterScreenCaptureModuleBindings() {}

void InitializeScreenCaptureModule() {}

void ShutdownScreenCaptureModule() {}
