#pragma once
// The folder of the built game beside the executable, and the debugger
// waits that give a developer the chance to attach before the engine starts.
#include "Runtime/Core/EngineString.h"

// The first valid one of: the executable's path without its extension
// followed by "_Data", the executable's folder joined with "DataSource",
// then with "Data". A folder is valid when it holds "globalgamemanagers" or
// the packed "data.orvix3d". Empty when none is; computed on the first call
// and kept until the runtime clean-up.
EngineString GetPlayerDataFolder();

// The data folder's "Mono", or its "x86_64" subfolder when that exists.
EngineString GetMonoFolder();

// With ORVIX_GIVE_CHANCE_TO_ATTACH_DEBUGGER set, or the boot option
// "wait-for-native-debugger" (respectively "wait-for-managed-debugger")
// true, shows a message through "zenity" and waits until it is closed. Each
// runs at most once per process.
void WaitForNativeDebugger();
void WaitForManagedDebugger();
