#include "Modules/OrvixWebRequest/WebRequestAudioModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterWebRequestAudioModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterWebRequestAudioModuleBindings);
    callbacks.initialize.Register(&InitializeWebRequestAudioModule);
    callbacks.shutdown.Register(&ShutdownWebRequestAudioModule);
}

void RegisterWebRequestAudioModuleBindings() {}

void InitializeWebRequestAudioModule() {}

void ShutdownWebRequestAudioModule() {}
