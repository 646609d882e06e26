#pragma once
// The scripting runtime's liveness calculation, which the unused-asset
// collection uses to learn which engine objects managed code still reaches.
// The four functions are looked up by name when the runtime is loaded; a
// runtime without them (the stock Mono builds) leaves the table empty and the
// collection falls back to keeping every object that has a live wrapper.
#include <cstdint>

struct ScriptingWrapper;

using ManagedLivenessObjectsCallback = void (*)(void** objects, int32_t count, void* userData);
using ManagedLivenessWorldCallback = void (*)();

struct ManagedLivenessFunctions
{
    void* (*begin)(void* filterClass, uint32_t maxObjectCount, ManagedLivenessObjectsCallback callback, void* userData,
                   ManagedLivenessWorldCallback worldStarted, ManagedLivenessWorldCallback worldStopped);
    void (*fromRoot)(ScriptingWrapper* root, void* state);
    void (*fromStatics)(void* state);
    void (*end)(void* state);
    // The managed class registered for Object: the calculation reports only
    // objects of it.
    void* objectFilterClass;
};

// How the runtime loader finds an exported symbol of the loaded runtime.
using ManagedSymbolLookup = void* (*)(void* library, const char* name);

// Looks the four functions up; true when all were found and installed. With
// any of them missing none is installed.
bool ResolveManagedLivenessFunctions(ManagedSymbolLookup lookup, void* library, void* objectFilterClass);
// Installs a table (null: none); the fallback notice is given again after it.
void SetManagedLivenessFunctions(const ManagedLivenessFunctions* functions);
// Null while the runtime has none.
const ManagedLivenessFunctions* GetManagedLivenessFunctions();

// Logs, once per installed runtime, that the collection keeps every object
// with a live managed wrapper.
void NoteManagedLivenessFallback();
