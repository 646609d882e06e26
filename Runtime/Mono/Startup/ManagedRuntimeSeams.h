#pragma once
// The runtime's own entry points behind the scripting layer's seams: internal
// calls, raisers, arrays and handles. Installed once the root domain exists.
void InstallManagedRuntimeSeams();
void UninstallManagedRuntimeSeams();
