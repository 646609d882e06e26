#include "Modules/PerformanceReporting/PerformanceReportingModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterPerformanceReportingModule()
{
    // The module's classes take kPerformanceReportingModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterPerformanceReportingModuleBindings);
    callbacks.initialize.Register(&InitializePerformanceReportingModule);
    callbacks.shutdown.Register(&ShutdownPerformanceReportingModule);
}

void RegisterPerformanceReportingModuleBindings() {}

void InitializePerformanceReportingModule() {}

void ShutdownPerformanceReportingModule() {}
