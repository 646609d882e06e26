#pragma once
// Start-up of analytics: the registration adds the module's functions to the
// module start-up lists.

// The module name that the type records of the module's classes carry.
inline constexpr char kOrvixAnalyticsModuleName[] = "OrvixAnalytics";

// Called once by RegisterAllModules.
void RegisterOrvixAnalyticsModule();

// The module's own start-up, binding registration and shutdown.
void RegisterOrvixAnalyticsModuleBindings();
void InitializeOrvixAnalyticsModule();
void ShutdownOrvixAnalyticsModule();
