#include "Modules/JSONSerialize/JSONSerializeModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterJSONSerializeModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterJSONSerializeModuleBindings);
    callbacks.initialize.Register(&InitializeJSONSerializeModule);
    callbacks.shutdown.Register(&ShutdownJSONSerializeModule);
}

void RegisterJSONSerializeModuleBindings() {}

void InitializeJSONSerializeModule() {}

void ShutdownJSONSerializeModule() {}
