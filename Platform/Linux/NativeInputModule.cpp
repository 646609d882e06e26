#include "Platform/Linux/NativeInputModule.h"

#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Runtime/Core/ModuleCallbacks.h"

void RegisterNativeInputModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterNativeInputModuleBindings);
    callbacks.initialize.Register(&InitializeNativeInputModule);
    callbacks.shutdown.Register(&ShutdownNativeInputModule);
}

// The system's internal calls sit with the core module's generated
// bindings, which the scripting domain registers in one pass.
void RegisterNativeInputModuleBindings() {}

void InitializeNativeInputModule()
{
    StoreNativeInputPlayerLoopSteps();
}

void ShutdownNativeInputModule()
{
    ClearNativeInputPlayerLoopSteps();
}
