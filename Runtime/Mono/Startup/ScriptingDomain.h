#pragma once
// The runtime's root domain: its folders, options and hooks, the registration
// of every internal call, and the runtime's shutdown at exit.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"

// True when the root domain was created. A null argv reaches the runtime as
// one empty argument.
bool InitializeScriptingDomain(const EngineStringVector& searchFolders, const EngineString& configFolder,
                               const EngineString& dataDirectory, int argc, char** argv);
// Prints and installs the folders (at least one) and keeps a copy of them.
void SetScriptingSearchPaths(const EngineStringVector& folders, const EngineString& configFolder);
// Null before start-up and after shutdown.
const dynamic_array<EngineString>* GetScriptingSearchPaths();
bool IsScriptingRuntimeInitialized();
// The folder where the runtime's library fallback opens relative names.
const char* GetFallbackPluginFolder();
void ConfigureScriptingSecurity();
// Whether the image lies directly in one of the search folders.
int IsPlatformAssemblyPath(const char* imagePath);
bool IsInScriptingSearchPaths(const EngineString& folder);
// The runtime's plug-in lookup for a library that managed code imports: the
// player's native plug-in loader, installed by its start-up, resolves and
// loads the name; the path it found, or null. The text stays valid until the
// calling thread's next lookup.
const char* FindPluginForRuntime(const char* name);
using NativePluginFinder = EngineString (*)(const EngineString& name);
void SetNativePluginFinder(NativePluginFinder finder);
void CleanupScriptingRuntime();
