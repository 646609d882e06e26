#pragma once
// Shared libraries opened once per name and found again by that name.
#include "Runtime/Core/EngineString.h"

// The handle of the library, opened on first use; null when it cannot be
// opened (nothing is logged). The name reaches the loader unchanged.
void* LoadDynamicLibrary(const EngineString& name, bool global);
// The symbol's address; a failure is logged.
void* LookupDynamicSymbol(void* library, const EngineString& symbol);
void* LoadDynamicSymbol(const EngineString& library, const EngineString& symbol);
// The symbol's address, null without a message: for exports that are optional.
void* FindDynamicSymbol(void* library, const char* symbol);
// The loader's text for the last failed open or lookup on this thread; empty
// when there was none since the last question.
EngineString TakeDynamicLibraryError();
// Pairs (const char* symbolName, void** address) ended by a null name. Stops
// at the first symbol that is missing, nulling its address.
bool LoadDynamicSymbols(const char* library, ...);
// A library the process has already loaded, without loading it.
void* FindLoadedDynamicLibrary(const EngineString& name);
void UnloadDynamicLibrary(void* library);
void UnloadDynamicLibraryByName(const EngineString& name);
EngineString AppendLibraryExtension(const EngineString& name);

// The registry's start-up and clean-up steps (null user data: the process's
// registry); the clean-up forgets the libraries without closing them.
void InitializeDynamicLibraryRegistry(void* userData);
void CleanupDynamicLibraryRegistry(void* userData);
bool DynamicLibraryRegistryExists();
