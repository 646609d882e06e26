#include "Modules/CrashReporting/CrashReportingModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterCrashReportingModule()
{
    // The module's classes take kCrashReportingModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterCrashReportingModuleBindings);
    callbacks.initialize.Register(&InitializeCrashReportingModule);
    callbacks.shutdown.Register(&ShutdownCrashReportingModule);
}

void RegisterCrashReportingModuleBindings() {}

void InitializeCrashReportingModule() {}

void ShutdownCrashReportingModule() {}
