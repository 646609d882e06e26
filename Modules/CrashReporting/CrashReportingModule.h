#pragma once
// Start-up of crash reporting: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kCrashReportingModuleName[] = "CrashReporting";

// Called once by RegisterAllModules.
void RegisterCrashReportingModule();

// The module's own start-up, binding registration and shutdown.
void RegisterCrashReportingModuleBindings();
void InitializeCrashReportingModule();
void ShutdownCrashReportingModule();
