#include "Modules/OrvixAnalytics/OrvixAnalyticsModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterOrvixAnalyticsModule()
{
    // The module's classes take kOrvixAnalyticsModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterOrvixAnalyticsModuleBindings);
    callbacks.initialize.Register(&InitializeOrvixAnalyticsModule);
    callbacks.shutdown.Register(&ShutdownOrvixAnalyticsModule);
}

void RegisterOrvixAnalyticsModuleBindings() {}

void InitializeOrvixAnalyticsModule() {}

void ShutdownOrvixAnalyticsModule() {}
