#include "Modules/Audio/Public/AudioModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterAudioModule()
{
    // The module's classes take kAudioModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterAudioModuleBindings);
    callbacks.initialize.Register(&InitializeAudioModule);
    callbacks.shutdown.Register(&ShutdownAudioModule);
}

void RegisterAudioModuleBindings() {}

void InitializeAudioModule() {}

void ShutdownAudioModule() {}
