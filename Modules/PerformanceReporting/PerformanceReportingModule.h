#pragma once
// Start-up of performance reporting: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kPerformanceReportingModuleName[] = "PerformanceReporting";

// Called once by RegisterAllModules.
void RegisterPerformanceReportingModule();

// The module's own start-up, binding registration and shutdown.
void RegisterPerformanceReportingModuleBindings();
void InitializePerformanceReportingModule();
void ShutdownPerformanceReportingModule();
