#pragma once
// The table of the engine's own resource file: (class, file name) to the
// object of that file, loaded through the persistent store on first request.
// Engine code and the scripting call for built-in resources ask here, always
// naming the class, since one name may stand for objects of several classes.
//
// Main thread: the table is filled at start-up and emptied at shut-down and
// is read without a lock in between; loading locks the store and the map.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/ObjectTypes.h"

class Object;
struct TypeRecord;

// The spelling that the engine registers the file under.
inline constexpr const char* kBuiltinResourceFilePath = "Library/orvix default resources";

struct BuiltinResourceEntry
{
    // Constant text of the table; not owned.
    const char* name;
    const TypeRecord* type;
    int64_t localIdentifier;
    InstanceID instanceID;
};

class BuiltinResourceManager
{
public:
    BuiltinResourceManager();
    ~BuiltinResourceManager();
    BuiltinResourceManager(const BuiltinResourceManager&) = delete;
    BuiltinResourceManager& operator=(const BuiltinResourceManager&) = delete;

    // Names the resource file and marks the table registered.
    void SetResourceFilePath(const char* path);
    const EngineString& GetResourceFilePath() const { return m_ResourceFilePath; }
    bool IsRegistered() const { return m_Registered; }

    // The store's instance ID of (resource file, local identifier), entered
    // under the name and class; 0 without a store.
    InstanceID RegisterResource(int64_t localIdentifier, const char* name, const TypeRecord* type);
    // Entries of class MonoScript.
    InstanceID RegisterScript(int64_t localIdentifier, const char* name);
    // Entries of class Shader; the shader's own name is not kept.
    InstanceID RegisterShader(int64_t localIdentifier, const char* name, const char* shaderName);
    // Orders the table by name (unsigned bytes), then by persistent type ID.
    void SortEntries();

    // The entry with exactly this name and class; 0 when there is none.
    InstanceID FindInstanceID(const TypeRecord* type, const EngineString& name) const;
    // The loaded object of exactly this name and class, or null after the
    // not-loaded error is logged.
    Object* GetResource(const TypeRecord* type, const EngineString& name);
    // GetResource for every entry in table order, nulls included.
    void GetAllResources(dynamic_array<Object*>& out);
    // Destroys every loaded built-in object and empties the table.
    void DestroyLoadedResources();

    const dynamic_array<BuiltinResourceEntry>& GetEntries() const { return m_Entries; }

private:
    dynamic_array<BuiltinResourceEntry> m_Entries;
    EngineString m_ResourceFilePath;
    bool m_Registered;
};

// Null before the runtime initialisation and after its clean-up.
BuiltinResourceManager* GetBuiltinResourceManager();
// The runtime initialise and clean-up steps (also called by tests to start
// from an empty table).
void CreateBuiltinResourceManager();
void DestroyBuiltinResourceManager();

// Registers the engine's table, once at start-up.
void InitializeBuiltinResources();
bool AreBuiltinResourcesInitialized();

// GetResource on the global manager; null without one.
Object* GetBuiltinResource(const TypeRecord* type, const EngineString& name);
template<class T> T* GetBuiltinResource(const EngineString& name)
{
    return static_cast<T*>(GetBuiltinResource(T::GetClassType(), name));
}
