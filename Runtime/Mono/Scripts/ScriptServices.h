#pragma once
// The scripting subsystem's answers to the object model's questions about
// script assets and script components (ScriptComponentServices.h), installed
// while the script asset class is initialised.
void InstallScriptServices();
void UninstallScriptServices();
