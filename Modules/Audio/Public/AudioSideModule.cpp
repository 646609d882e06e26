#include "Modules/Audio/Public/AudioSideModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterAudioSideModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterAudioSideModuleBindings);
    callbacks.initialize.Register(&InitializeAudioSideModule);
    callbacks.shutdown.Register(&ShutdownAudioSideModule);
}

void RegisterAudioSideModuleBindings() {}

void InitializeAudioSideModule() {}

void ShutdownAudioSideModule() {}
