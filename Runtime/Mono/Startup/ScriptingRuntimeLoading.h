#pragma once
// The player's one step that loads the scripting runtime: the runtime's
// choice from the boot option, the library's functions and the root domain.
#include "Runtime/Core/EngineStringVector.h"

class EngineString;

// The value of the boot option "scripting-runtime-version" (null: absent):
// "legacy" or "latest" in any letter case; anything else is reported and
// leaves the setting as it was.
void ReadScriptingRuntimeVersionOption(const char* value);

using ScriptingRuntimeExtraStep = bool (*)();

// The whole of loading and starting the runtime; true when assemblies may load.
bool LoadScriptingRuntime(const EngineStringVector& searchFolders, const EngineString& configFolder,
                          const EngineString& managedFolder, const EngineString& libraryPath, int argc, char** argv,
                          ScriptingRuntimeExtraStep extraStep);
