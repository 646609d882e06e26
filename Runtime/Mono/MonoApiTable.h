#pragma once
// The runtime's functions, resolved by name from the runtime library once at
// start-up; every call into the runtime goes through a slot of this table.
#include <cstddef>
#include <cstdint>

class EngineString;

struct MonoDomain;
struct MonoAssembly;
struct MonoAssemblyName;
struct MonoImage;
struct MonoClass;
struct MonoClassField;
struct MonoMethod;
struct MonoMethodSignature;
struct MonoProperty;
struct MonoType;
struct MonoVTable;
struct MonoObject;
struct MonoString;
struct MonoArray;
struct MonoException;
struct MonoThread;
struct MonoCustomAttrInfo;
struct MonoJitInfo;
struct MonoDebugSourceLocation;

using MonoDlFallbackLoad = void* (*)(const char* name, int flags, char** error, void* userData);
using MonoDlFallbackSymbol = void* (*)(void* library, const char* name, char** error, void* userData);
using MonoDlFallbackClose = void* (*)(void* library, void* userData);

struct MonoApiTable
{
#define MONO_API_FUNCTION(result, name, parameters) result(*name) parameters = nullptr;
#include "Runtime/Mono/MonoApiFunctions.h"
#undef MONO_API_FUNCTION
    // The opened runtime library; null while none is open.
    void* library = nullptr;
};

inline constexpr int kMonoApiFunctionCount = 217;

// Filled once on the main thread before any other thread exists; read
// afterwards from any thread without locks.
inline MonoApiTable g_MonoApi;

inline MonoApiTable& GetMonoApi()
{
    return g_MonoApi;
}

// Opens the library and resolves every slot; false, after one line per
// missing name and the closing of the library, when any is missing.
bool LoadMonoApiTable(const EngineString& libraryPath);
// Empties every slot and closes the library when one is open.
void UnloadMonoApiTable();
// Whether every slot and the library are set.
bool IsMonoApiTableLoaded();
